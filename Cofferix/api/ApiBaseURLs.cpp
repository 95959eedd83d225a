/*
 * Settles the service addresses and the CA bundle path, preferring an environment variable to the
 * deployment's value. Addresses must also pass httpsOrigin. Results are kept in function-local
 * statics, whose initialisation C++ makes thread-safe, so changing a variable after first use has
 * no effect.
 */
#include "api/ApiBaseURLs.h"

#include <QUrl>
#include <cstdlib>

#include "api/AppConfiguration.h"
#include "foundation/DeploymentConfig.h"

namespace cofferix {

namespace {

// The variable when it is set and not empty, else the deployment's value.
QString variableOr(const char* name, const QString& configured) {
    const char* value = std::getenv(name);
    return value && *value ? QString::fromUtf8(value) : configured;
}

using Derivation = QString (*)(AppConfiguration::Environment, const DeploymentConfig&);

// The address of the run's environment, unless the variable names another.
QString runURL(const char* variable, Derivation derive) {
    // The check follows the choice: a malformed variable yields an empty address and does not fall
    // back to the deployment's.
    return httpsOrigin(
        variableOr(variable, derive(AppConfiguration::environment(), DeploymentConfig::current())));
}

}  // namespace

QString httpsOrigin(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // A trailing slash alone makes the path "/" and fails the test; records bring the leading
    // slash in their own path().
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return {};
    }
    return text;
}

const QString& apiBaseURL() {
    static const QString url = runURL("COFFERIX_API_URL", &AppConfiguration::accountBaseURL);
    return url;
}

const QString& cloudStorageBaseURL() {
    static const QString url =
        runURL("COFFERIX_CLOUD_STORAGE_URL", &AppConfiguration::cloudStorageBaseURL);
    return url;
}

const QString& vaultsApiURL() {
    static const QString url = runURL("COFFERIX_API_URL", &AppConfiguration::vaultsBaseURL);
    return url;
}

const QString& caBundlePath() {
    static const QString path =
        variableOr("COFFERIX_CA_BUNDLE", DeploymentConfig::current().caBundle);
    return path;
}

}  // namespace cofferix
