/*
 * Builds the configuration of a run from compiled-in defaults and an optional JSON file. Each
 * accepted key is tied in one table to a reader that checks the JSON value and writes one field.
 * fromFile() lays the file's keys over a private copy of the defaults and hands it out only if
 * every key passed, so a caller gets a complete configuration or an error line. Loading does not
 * change the current configuration; the caller passes the result to setCurrent().
 */
#include "foundation/DeploymentConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>

namespace cofferix {

namespace {

// The privileged step of an update, installed beside the program: it copies the package where
// only root writes and checks its hash there before installing it.
QString installStepBesideProgram() {
    // The link is resolved to the real executable, so the step is found by where the binary lies
    // and not by the working directory or a symlink used to start it: /opt/app/bin/prog gives
    // /opt/app/bin/cofferix-install-update.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).path() + QStringLiteral("/cofferix-install-update");
}

// The one object behind current() and setCurrent(). It is created from the defaults on first use,
// so a read before any setCurrent() sees the defaults and not blank fields.
DeploymentConfig& currentConfig() {
    static DeploymentConfig config = DeploymentConfig::defaults();
    return config;
}

// Reads one key's value into the configuration; false when the value has the wrong type.
using Reader = std::function<bool(const QJsonValue&, DeploymentConfig&)>;

// Takes any JSON string, the empty one included, with no check of its content. The member pointer
// is captured by value, so the returned reader can outlive this call and serve any configuration
// object.
Reader text(QString DeploymentConfig::*field) {
    return [field](const QJsonValue& value, DeploymentConfig& config) {
        if (!value.isString()) {
            return false;
        }
        config.*field = value.toString();
        return true;
    };
}

Reader textList(QStringList DeploymentConfig::*field) {
    return [field](const QJsonValue& value, DeploymentConfig& config) {
        if (!value.isArray()) {
            return false;
        }
        // Collected aside and assigned only at the end, so a bad item such as the 1 in ["a", 1]
        // leaves the field as it was. An empty array is accepted and gives an empty list.
        QStringList list;
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isString()) {
                return false;
            }
            list << item.toString();
        }
        config.*field = list;
        return true;
    };
}

// An https URL with a host: these services are never reached without TLS.
Reader httpsURL(QString DeploymentConfig::*field) {
    return [field](const QJsonValue& value, DeploymentConfig& config) {
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!value.isString() || !url.isValid() || url.scheme() != QLatin1String("https") ||
            url.host().isEmpty()) {
            return false;
        }
        // The text is kept as written in the file, not in the form QUrl would normalise it to.
        config.*field = value.toString();
        return true;
    };
}

// One address "local@domain": no spaces or controls, nothing that would change a mailto URL.
Reader emailAddress(QString DeploymentConfig::*field) {
    return [field](const QJsonValue& value, DeploymentConfig& config) {
        const QString text = value.toString();
        const int at = text.indexOf(QLatin1Char('@'));
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.isSpace() || c.category() == QChar::Other_Control ||
                   QStringLiteral("?#&/%,;").contains(c);
        });
        // A missing "@" gives -1 and an empty local part gives 0, so one comparison refuses both.
        // Differing first and last positions mean a second "@". In "help@" the sign is at 4 and
        // the size is 5, so the domain is empty and the address is refused.
        if (!value.isString() || at <= 0 || at != text.lastIndexOf(QLatin1Char('@')) ||
            at == text.size() - 1 || !plain) {
            return false;
        }
        config.*field = text;
        return true;
    };
}

Reader port(int DeploymentConfig::*field) {
    return [field](const QJsonValue& value, DeploymentConfig& config) {
        const double number = value.toDouble(-1);
        // JSON has a single number type, read here as a double, so whole numbers are recognised by
        // comparing with the truncated value: 18.5 becomes 18 and is refused. 70000 is whole but
        // above the last port, and port 0 is refused as well. The text "1883" fails the first
        // test.
        if (!value.isDouble() || number != static_cast<int>(number) || number < 1 ||
            number > 65535) {
            return false;
        }
        config.*field = static_cast<int>(number);
        return true;
    };
}

// The list of keys a file may use, built on the first call. A dotted key is one flat name, not a
// path: {"updates": {"baseURL": ...}} is refused as the unknown key "updates". A new setting needs
// an entry here, or files that name it fail to load. The choice of reader decides how strictly the
// value is checked.
const std::map<QString, Reader>& readers() {
    static const std::map<QString, Reader> table = {
        {QStringLiteral("accountBaseURL"), text(&DeploymentConfig::accountBaseURL)},
        {QStringLiteral("accountStagingBaseURL"), text(&DeploymentConfig::accountStagingBaseURL)},
        {QStringLiteral("cloudStorageBaseURL"), text(&DeploymentConfig::cloudStorageBaseURL)},
        {QStringLiteral("cloudStorageStagingBaseURL"),
         text(&DeploymentConfig::cloudStorageStagingBaseURL)},
        {QStringLiteral("caBundle"), text(&DeploymentConfig::caBundle)},
        {QStringLiteral("mqttHost"), text(&DeploymentConfig::mqttHost)},
        {QStringLiteral("mqttPort"), port(&DeploymentConfig::mqttPort)},
        {QStringLiteral("updates.baseURL"), httpsURL(&DeploymentConfig::updatesBaseURL)},
        {QStringLiteral("updates.publicKey"), text(&DeploymentConfig::updatesPublicKey)},
        {QStringLiteral("updates.installCommand"),
         textList(&DeploymentConfig::updatesInstallCommand)},
        {QStringLiteral("remoteConfig.baseURL"), httpsURL(&DeploymentConfig::remoteConfigBaseURL)},
        {QStringLiteral("crashReports.baseURL"), httpsURL(&DeploymentConfig::crashReportsBaseURL)},
        {QStringLiteral("crashReports.apiKey"), text(&DeploymentConfig::crashReportsApiKey)},
        {QStringLiteral("analytics.baseURL"), httpsURL(&DeploymentConfig::analyticsBaseURL)},
        {QStringLiteral("marketing.baseURL"), httpsURL(&DeploymentConfig::marketingBaseURL)},
        {QStringLiteral("marketing.apiKey"), text(&DeploymentConfig::marketingApiKey)},
        {QStringLiteral("support.email"), emailAddress(&DeploymentConfig::supportEmail)},
        {QStringLiteral("support.baseURL"), httpsURL(&DeploymentConfig::supportBaseURL)},
        {QStringLiteral("website.baseURL"), httpsURL(&DeploymentConfig::websiteBaseURL)},
        {QStringLiteral("lockers.mountRoot"), text(&DeploymentConfig::lockersMountRoot)},
        {QStringLiteral("lockers.fuseHelpURL"), httpsURL(&DeploymentConfig::lockersFuseHelpURL)},
    };
    return table;
}

LoadedConfig failure(const QString& path, const QString& what) {
    // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside the path is not taken for a placeholder.
    return {std::nullopt, QStringLiteral("Configuration file %1: %2").arg(path, what)};
}

}  // namespace

// Fields not assigned here, such as caBundle and the two API keys, stay empty, and mqttPort would
// be 0 without its line. fromFile() starts from this result, so a file needs to name only what
// differs.
DeploymentConfig DeploymentConfig::defaults() {
    DeploymentConfig config;
    config.accountBaseURL = QStringLiteral("https://api.cofferix.com");
    config.accountStagingBaseURL = QStringLiteral("https://api.staging.cofferix.com");
    config.cloudStorageBaseURL = QStringLiteral("https://cloudstorage.cofferix.com");
    config.cloudStorageStagingBaseURL = QStringLiteral("https://cloudstorage.staging.cofferix.com");
    config.mqttHost = QStringLiteral("localhost");
    config.mqttPort = 1883;
    config.updatesBaseURL = QStringLiteral("https://updates.cofferix.com");
    // The release key of the build; empty refuses every update until one is configured.
    config.updatesPublicKey = QStringLiteral(COFFERIX_UPDATES_PUBLIC_KEY);
    // The order matters: pkexec runs the argument after it as the privileged program and passes on
    // the rest. The two words in braces are placeholders, stored here unfilled.
    config.updatesInstallCommand =
        QStringList{QStringLiteral("pkexec"), installStepBesideProgram(),
                    QStringLiteral("{sha256}"), QStringLiteral("{file}")};
    config.remoteConfigBaseURL = QStringLiteral("https://config.cofferix.com");
    config.lockersFuseHelpURL = QStringLiteral("https://cofferix.com/help/linux-fuse");
    config.crashReportsBaseURL = QStringLiteral("https://crashes.cofferix.com");
    config.analyticsBaseURL = QStringLiteral("https://analytics.cofferix.com");
    config.marketingBaseURL = QStringLiteral("https://api.iterable.com");
    config.supportEmail = QStringLiteral("support@cofferix.com");
    config.supportBaseURL = QStringLiteral("https://support.cofferix.com");
    config.websiteBaseURL = QStringLiteral("https://www.cofferix.com");
    // No built-in key: the deployment's configuration file names it.
    return config;
}

LoadedConfig DeploymentConfig::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Tested before the shape of the document, because a failed parse also yields a document that
    // is not an object, and the offset would then be lost from the message.
    if (parseError.error != QJsonParseError::NoError) {
        return failure(path, QStringLiteral("not valid JSON at offset %1 (%2)")
                                 .arg(parseError.offset)
                                 .arg(parseError.errorString()));
    }
    // Valid JSON can still be an array, such as [1], which has no keys to read.
    if (!document.isObject()) {
        return failure(path, QStringLiteral("not a JSON object"));
    }
    // A local copy: a failure at a later key drops it together with the values already read.
    DeploymentConfig config = defaults();
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto reader = readers().find(it.key());
        if (reader == readers().end()) {
            // Refusing the key, instead of skipping it, exposes a misspelling: "mqttHots" would
            // otherwise leave the default host in use without a word.
            return failure(path, QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        // The same message covers a value of the right type that its reader refuses, such as port
        // 70000. It names the key but not the value, so a configured API key does not end up in
        // the error text.
        if (!reader->second(it.value(), config)) {
            return failure(
                path, QStringLiteral("key \"%1\" has a value of the wrong type").arg(it.key()));
        }
    }
    return {config, {}};
}

LoadedConfig DeploymentConfig::fromEnvironment() {
    const QString path = qEnvironmentVariable("COFFERIX_CONFIG_FILE");
    if (path.isEmpty()) {
        return {defaults(), {}};
    }
    return fromFile(path);
}

// The reference is to the shared object itself, so one kept by a caller shows the new values after
// a setCurrent().
const DeploymentConfig& DeploymentConfig::current() {
    return currentConfig();
}

// A plain assignment with no lock, which is why it belongs at start-up, before other threads can
// be reading.
void DeploymentConfig::setCurrent(const DeploymentConfig& config) {
    currentConfig() = config;
}

}  // namespace cofferix
