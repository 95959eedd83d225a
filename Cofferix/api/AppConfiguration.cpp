/*
 * Maps the service environment to and from its stored text and picks the matching addresses out of
 * a DeploymentConfig. Stored text passes through environmentFromRawValue(), and whatever it does
 * not recognise ends as production. The address methods depend on their arguments alone, while
 * environment() fixes one value for the whole run.
 */
#include "api/AppConfiguration.h"

#include "foundation/DeploymentConfig.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

// environmentFromRawValue() searches this list, so an environment left out of it can't be read
// back from the settings.
QList<AppConfiguration::Environment> AppConfiguration::allEnvironments() {
    return {Environment::production, Environment::staging};
}

// These texts are compared with the stored setting; after a change, a choice saved under the old
// text would be read as production.
QString AppConfiguration::rawValue(Environment environment) {
    return environment == Environment::staging ? QStringLiteral("staging")
                                               : QStringLiteral("production");
}

std::optional<AppConfiguration::Environment> AppConfiguration::environmentFromRawValue(
    const QString& text) {
    for (Environment environment : allEnvironments()) {
        // The match is exact and case-sensitive: "staging" is found, "Staging" gives nullopt.
        if (rawValue(environment) == text) {
            return environment;
        }
    }
    return std::nullopt;
}

AppConfiguration::Environment AppConfiguration::storedEnvironment(
    const PersistentStorage& settings) {
    const auto stored = settings.get(defaultsKeys::cofferixAppEnvironment);
    return environmentFromRawValue(stored.value_or(QString())).value_or(Environment::production);
}

AppConfiguration::Environment AppConfiguration::environment() {
    // The language runs a local static's initialiser once, even with concurrent first calls.
    // PersistentStorage::shared() is dereferenced there, so the settings have to exist before the
    // first call.
    static const Environment environment = storedEnvironment(*PersistentStorage::shared());
    return environment;
}

QString AppConfiguration::accountBaseURL(Environment environment, const DeploymentConfig& config) {
    return environment == Environment::staging ? config.accountStagingBaseURL
                                               : config.accountBaseURL;
}

QString AppConfiguration::vaultsBaseURL(Environment environment, const DeploymentConfig& config) {
    return accountBaseURL(environment, config);
}

QString AppConfiguration::cloudStorageBaseURL(Environment environment,
                                              const DeploymentConfig& config) {
    return environment == Environment::staging ? config.cloudStorageStagingBaseURL
                                               : config.cloudStorageBaseURL;
}

}  // namespace cofferix
