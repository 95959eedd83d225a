#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace cofferix {

using UrlOpener = std::function<void(const QUrl&)>;

// The one way the organisation screens open a page: the default browser, or what a test installs.
UrlOpener& organizationUrlOpener();
// Opens `address` when it is an absolute URL with a host; any other text opens nothing.
void openOrganizationPage(const QString& address);

// The web admin console and its admin page.
QString adminConsoleAddress();
QString adminPageAddress();

}  // namespace cofferix
