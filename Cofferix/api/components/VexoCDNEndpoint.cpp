/*
 * Chooses where the feature document is fetched from. Each getter takes its environment variable
 * when the value passes a check and otherwise falls back to a built-in constant; the choice sits
 * in a function-local static, so a later change to the environment has no effect.
 */
#include "api/components/VexoCDNEndpoint.h"

#include <QRegularExpression>
#include <cstdlib>

#include "api/ApiBaseURLs.h"

namespace cofferix {

namespace {

constexpr const char* kMakerDownloadHost = "https://download.cofferix.com";
constexpr const char* kLinuxDocumentPath =
    "/apps/linux/generic/Cofferix/FeatureConfigs/CofferixLinux.json";

QString environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

const QString& downloadHost() {
    static const QString host = [] {
        const QString configured = httpsOrigin(environment("COFFERIX_DOWNLOAD_URL"));
        return configured.isEmpty() ? QString::fromLatin1(kMakerDownloadHost) : configured;
    }();
    return host;
}

const QString& featureDocumentPath() {
    static const QString path = [] {
        const QString configured = environment("COFFERIX_FEATURE_DOCUMENT_PATH");
        // The anchors cover the whole text: "/a/b.json" passes, while "a/b", "/a/" and "/a?x=1"
        // fall back to the Linux document.
        static const QRegularExpression plainPath(QStringLiteral("\\A(/[A-Za-z0-9._-]+)+\\z"));
        return plainPath.match(configured).hasMatch() ? configured
                                                      : QString::fromLatin1(kLinuxDocumentPath);
    }();
    return path;
}

}  // namespace cofferix
