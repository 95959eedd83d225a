/*
 * Connects tests to a running local emulator: finds it, points the environment or the deployment
 * configuration at it, and seeds and inspects it over HTTP. The address and CA come from
 * emulator(), and the HTTP helpers go through emulatorCall(), which blocks the caller while the
 * main loop runs. useEmulator() sets variables for the API client, whereas
 * useEmulatorAsDeployment() writes a configuration file and loads it. To look at new log entries
 * only, take lastLoggedId() before the action and pass it to loggedRequests() afterwards.
 */
#include "api/testing/EmulatorAccount.h"

#include <QDir>
#include <QUrl>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "api/NetworkSession.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DeploymentConfig.h"

namespace apitest {

const EmulatorInfo& emulator() {
    // The file is read once and kept for the process. If the lambda throws, the static stays
    // uninitialised and the next call tries again.
    static const EmulatorInfo info = [] {
        const char* path = std::getenv("COFFERIX_EMULATOR_INFO");
        // An unset variable becomes an empty path, which fails to open and ends in the same
        // exception as a missing file.
        std::ifstream file(path ? path : "");
        if (!file) {
            throw std::runtime_error("emulator not running: no COFFERIX_EMULATOR_INFO file");
        }
        std::map<std::string, std::string> values;
        for (std::string line; std::getline(file, line);) {
            // Split at the first equals sign only, so a value may contain more of them: a=b=c
            // gives key a and value b=c. Lines without one are skipped.
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                values[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        QString origin = QString::fromStdString(values["url"]);
        // Callers append paths that begin with a slash, so a trailing one here would double it.
        if (origin.endsWith(QLatin1Char('/'))) {
            origin.chop(1);
        }
        return EmulatorInfo{origin, QString::fromStdString(values["ca"])};
    }();
    return info;
}

void useEmulator() {
    // The final 1 makes setenv replace a value that is already set.
    setenv("COFFERIX_API_URL", emulator().origin.toUtf8().constData(), 1);
    setenv("COFFERIX_CA_BUNDLE", emulator().ca.toUtf8().constData(), 1);
}

Answer emulatorCall(const QByteArray& method, const QString& pathAndQuery,
                    const std::optional<nlohmann::json>& body,
                    const std::optional<QString>& token) {
    // One session serves all calls and keeps the CA it was created with.
    static cofferix::NetworkSession session(emulator().ca);
    cofferix::URLRequest request;
    request.request.setUrl(QUrl(emulator().origin + pathAndQuery));
    request.request.setRawHeader("Content-Type", "application/json");
    if (token) {
        request.request.setRawHeader("Authorization", ("Bearer token:" + *token).toUtf8());
    }
    request.method = method;
    if (body) {
        request.body = QByteArray::fromStdString(body->dump());
    }
    std::optional<cofferix::NetworkResponse> response;
    session.start(std::move(request), dispatch::main(),
                  [&response](cofferix::NetworkResponse r) { response = std::move(r); });
    // The completion is delivered on the main queue, so this loop has to run for it to arrive; a
    // plain blocking wait would hold it up.
    if (!dispatch::testing::runMainUntil([&] { return response.has_value(); })) {
        throw std::runtime_error("emulator call timed out");
    }
    // Status 0 stands for a call that got no HTTP status, so callers that compare with 201 or 204
    // treat it as a failure.
    Answer answer{response->status.value_or(0), nullptr};
    // With exceptions off, bad or empty text gives a discarded value, which is turned into null
    // below.
    answer.body = nlohmann::json::parse(response->body.toStdString(), nullptr, false);
    if (answer.body.is_discarded()) {
        answer.body = nullptr;
    }
    return answer;
}

// Throws unless the emulator answers 201. The destructor does not run after a throwing
// constructor, so no removal is sent for a rule that was not made.
ScopedFault::ScopedFault(const nlohmann::json& rule) {
    const Answer answer = emulatorCall("POST", "/_emulator/faults", rule);
    if (answer.status != 201) {
        throw std::runtime_error("the emulator took no fault rule");
    }
    m_id = answer.body["id"].get<int>();
}

// Waits for the removal on the main loop, so other work queued there may run while the scope ends.
ScopedFault::~ScopedFault() {
    emulatorCall("DELETE", QStringLiteral("/_emulator/faults/%1").arg(m_id));
}

Account createAccount(const QString& givenEmail) {
    // A random UUID keeps accounts of parallel or repeated runs from sharing an address.
    const QString email = givenEmail.isEmpty()
                              ? QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com"
                              : givenEmail;
    const Answer answer =
        emulatorCall("POST", "/_emulator/accounts", nlohmann::json{{"email", email.toStdString()}});
    if (answer.status != 201) {
        throw std::runtime_error("the emulator made no account");
    }
    return Account{answer.body["user_id"].get<std::int64_t>(),
                   QString::fromStdString(answer.body["token"].get<std::string>()),
                   QString::fromStdString(answer.body["renew_token"].get<std::string>())};
}

bool createWebAccount(const QString& email, const QString& password) {
    // The && keeps the order: the site registration is sent only after the account was created
    // with 201, and it must answer 204.
    return emulatorCall("POST", "/_emulator/accounts",
                        nlohmann::json{{"email", email.toStdString()}})
                   .status == 201 &&
           emulatorCall(
               "POST", "/_emulator/site/accounts",
               nlohmann::json{{"email", email.toStdString()}, {"password", password.toStdString()}})
                   .status == 204;
}

bool useEmulatorAsDeployment() {
    const std::string origin = emulator().origin.toStdString();
    nlohmann::json config{
        {"caBundle", emulator().ca.toStdString()}, {"mqttHost", "127.0.0.1"}, {"mqttPort", 9}};
    for (const char* key :
         {"accountBaseURL", "accountStagingBaseURL", "cloudStorageBaseURL",
          "cloudStorageStagingBaseURL", "updates.baseURL", "remoteConfig.baseURL",
          "crashReports.baseURL", "analytics.baseURL", "marketing.baseURL", "website.baseURL"}) {
        // The dots belong to the key: operator[] creates a flat entry named "updates.baseURL", not
        // a nested object.
        config[key] = origin;
    }
    const QString path = QDir::home().filePath(QStringLiteral("cofferix.json"));
    const std::string text = config.dump();
    std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
    // The stream is still open when the configuration is loaded below, so the text must be flushed
    // first. The flush also brings a write error to light that buffering would hide.
    if (!file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
        return false;
    }
    // Set before fromEnvironment(), so that the configuration is loaded from the file just
    // written.
    qputenv("COFFERIX_CONFIG_FILE", path.toUtf8());
    qputenv("COFFERIX_DOWNLOAD_URL", emulator().origin.toUtf8());
    const cofferix::LoadedConfig loaded = cofferix::DeploymentConfig::fromEnvironment();
    if (!loaded.config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.error));
        return false;
    }
    cofferix::DeploymentConfig::setCurrent(*loaded.config);
    return true;
}

nlohmann::json loggedRequests(const QString& pathPrefix, std::int64_t since) {
    const Answer answer =
        emulatorCall("GET", "/_emulator/requests?since=" + QString::number(since) +
                                "&path_prefix=" + QUrl::toPercentEncoding(pathPrefix));
    return answer.body["requests"];
}

std::int64_t lastLoggedId() {
    // This call leaves an entry of its own, so there is a recent id to return even if nothing else
    // was logged. If that id is 41, a later search since 41 starts after it.
    emulatorCall("GET", "/_emulator/health");
    const auto after = loggedRequests(QStringLiteral("/_emulator/health"));
    return after.empty() ? 0 : after.back()["id"].get<std::int64_t>();
}

}  // namespace apitest
