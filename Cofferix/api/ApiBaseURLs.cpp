#include "api/ApiBaseURLs.h"

#include <QUrl>
#include <cstdlib>

#include "foundation/DeploymentConfig.h"

namespace cofferix {

namespace {

// The variable when it is set and not empty, else the deployment's value.
QString environment(const char* name, const QString& configured) {
    const char* value = std::getenv(name);
    return value && *value ? QString::fromUtf8(value) : configured;
}

}  // namespace

QString httpsOrigin(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return {};
    }
    return text;
}

const QString& apiBaseURL() {
    static const QString url =
        httpsOrigin(environment("COFFERIX_API_URL", DeploymentConfig::current().accountBaseURL));
    return url;
}

const QString& cloudStorageBaseURL() {
    static const QString url = httpsOrigin(
        environment("COFFERIX_CLOUD_STORAGE_URL", DeploymentConfig::current().cloudStorageBaseURL));
    return url;
}

const QString& vaultsApiURL() {
    return apiBaseURL();
}

const QString& caBundlePath() {
    static const QString path =
        environment("COFFERIX_CA_BUNDLE", DeploymentConfig::current().caBundle);
    return path;
}

}  // namespace cofferix
