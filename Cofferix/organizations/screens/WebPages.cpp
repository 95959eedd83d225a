/*
 * Builds the console addresses and opens pages through one replaceable function.
 */
#include "organizations/screens/WebPages.h"

#include <QDesktopServices>

#include "foundation/DeploymentConfig.h"

namespace cofferix {

// Returns a reference to the shared opener, so assigning to it changes how later pages open.
UrlOpener& organizationUrlOpener() {
    static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

void openOrganizationPage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !organizationUrlOpener()) {
        return;
    }
    organizationUrlOpener()(url);
}

QString adminConsoleAddress() {
    return DeploymentConfig::current().websiteBaseURL;
}

QString adminPageAddress() {
    QString base = adminConsoleAddress();
    // Strips every trailing slash, so a base with or without one gives a single slash before
    // "admin".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/admin");
}

}  // namespace cofferix
