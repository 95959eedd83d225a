#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// Direct calls to the local emulator, for tests that seed it and read its request log.
namespace apitest {

struct EmulatorInfo {
    QString origin;  // "https://127.0.0.1:<port>", no trailing slash
    QString ca;      // the PEM file of its CA
};
// The emulator of COFFERIX_EMULATOR_INFO's file; throws std::runtime_error when it is not running.
const EmulatorInfo& emulator();

// Points the account service's base URL and the CA bundle at the emulator. Call before the
// first request of the run: the base URL is fixed at first use.
void useEmulator();

struct Answer {
    int status = 0;
    nlohmann::json body;  // null when the body is empty or not JSON
};
// One call, waited for on the main loop (GUI thread only).
Answer emulatorCall(const QByteArray& method, const QString& pathAndQuery,
                    const std::optional<nlohmann::json>& body = std::nullopt,
                    const std::optional<QString>& token = std::nullopt);

struct Account {
    std::int64_t userId = 0;
    QString token;
    QString renewToken;
};
// A fresh account with one session, at a fresh address unless given one.
Account createAccount(const QString& email = {});
// An account that signs in through the emulator's web page with `password`, as a person
// registered on the site; true when the emulator made both.
bool createWebAccount(const QString& email, const QString& password);

// Points this process's deployment at the emulator as the program reads it at its start: a
// configuration file in the home folder with every service at the emulator, its CA and the broker
// at a closed port, and the download origin. No CA variable: the file alone serves both the
// application's client and the core's. False, with the reason on stderr, when it cannot.
bool useEmulatorAsDeployment();

// An emulator fault rule for the scope: the rule goes when the scope ends, also on failure.
class ScopedFault {
public:
    explicit ScopedFault(const nlohmann::json& rule);
    ~ScopedFault();
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

private:
    int m_id = 0;
};

// The request log's entries for the path prefix after entry `since` (0: all).
nlohmann::json loggedRequests(const QString& pathPrefix, std::int64_t since = 0);
// The id of the last entry so far.
std::int64_t lastLoggedId();

}  // namespace apitest
