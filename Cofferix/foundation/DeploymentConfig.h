#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace cofferix {

struct LoadedConfig;

// Where the outside services of this deployment are. Compiled-in defaults, overridden key by key
// by the JSON object in the file that COFFERIX_CONFIG_FILE names.
struct DeploymentConfig {
    QString accountBaseURL;
    QString accountStagingBaseURL;
    QString cloudStorageBaseURL;
    QString cloudStorageStagingBaseURL;
    // A PEM file of the CAs to trust; empty: the system's store.
    QString caBundle;
    QString mqttHost;
    int mqttPort = 0;
    // The update feed's base; the Ed25519 key that signs releases (Base64 of 32 bytes); the
    // installer, program then arguments, "{file}" standing for the package.
    QString updatesBaseURL;
    QString updatesPublicKey;
    QStringList updatesInstallCommand;
    QString remoteConfigBaseURL;
    QString crashReportsBaseURL;
    // A secret of the crash-report project: never logged.
    QString crashReportsApiKey;
    // The usage-event service; the marketing service and its key (never logged).
    QString analyticsBaseURL;
    QString marketingBaseURL;
    QString marketingApiKey;
    // The product's web site: the sign-in's landing pages among its pages.
    QString websiteBaseURL;

    static DeploymentConfig defaults();

    // The defaults with the file's keys over them. Text that is not a JSON object, an unknown key,
    // a value of the wrong type or a service base URL that is not HTTPS fails the whole file.
    static LoadedConfig fromFile(const QString& path);
    // fromFile() of COFFERIX_CONFIG_FILE, or the defaults when it is unset or empty.
    static LoadedConfig fromEnvironment();

    // The configuration of this run, set once at start before anything reads it.
    static const DeploymentConfig& current();
    static void setCurrent(const DeploymentConfig& config);
};

struct LoadedConfig {
    std::optional<DeploymentConfig> config;
    // One line naming the file and the key, when `config` is empty.
    QString error;
};

}  // namespace cofferix
