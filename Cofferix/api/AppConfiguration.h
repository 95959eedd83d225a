#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace cofferix {

class PersistentStorage;
struct DeploymentConfig;

// The service environment of the run and the base addresses that follow from it. The run's
// addresses themselves are apiBaseURL(), vaultsApiURL() and cloudStorageBaseURL() (ApiBaseURLs.h),
// derived from environment().
class AppConfiguration {
public:
    enum class Environment { production, staging };

    AppConfiguration() = delete;

    // Every environment, production first.
    static QList<Environment> allEnvironments();
    static QString rawValue(Environment environment);
    static std::optional<Environment> environmentFromRawValue(const QString& text);

    // The stored choice under "cofferixAppEnvironment"; absent or unknown is production.
    static Environment storedEnvironment(const PersistentStorage& settings);
    // The environment of the run: storedEnvironment() of the application's settings, read at
    // the first call and kept, so a choice stored later applies from the next start. Safe from
    // any thread.
    static Environment environment();

    static QString accountBaseURL(Environment environment, const DeploymentConfig& config);
    // The vaults service lives at the account service's address.
    static QString vaultsBaseURL(Environment environment, const DeploymentConfig& config);
    static QString cloudStorageBaseURL(Environment environment, const DeploymentConfig& config);
};

}  // namespace cofferix
