#include "api/ApiBaseURLs.h"

#include <QUrl>
#include <cstdlib>

namespace cofferix {

namespace {

QString environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromUtf8(value) : QString();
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
    static const QString url = httpsOrigin(environment("COFFERIX_API_URL"));
    return url;
}

const QString& cloudStorageBaseURL() {
    static const QString url = httpsOrigin(environment("COFFERIX_CLOUD_STORAGE_URL"));
    return url;
}

const QString& vaultsApiURL() {
    return apiBaseURL();
}

const QString& caBundlePath() {
    static const QString path = environment("COFFERIX_CA_BUNDLE");
    return path;
}

}  // namespace cofferix
