#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "account/AccountCompletion.h"
#include "api/ApiRequestable.h"
#include "common/CommonError.h"
#include "common/analytics/TrackableEvent.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "identity/crypto/CryptoToolbox.h"
#include "rx/Event.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}
namespace api {
class JsonObjectReader;
}

namespace cofferix {

class APIServiceProtocol;
class CXCoreClientProtocol;
class KeychainStringStore;
class NotificationCenterConnectionPort;
class PersistentStorage;
class UserServiceProtocol;
struct Token;

// The browser sign-in with a proof key: a random verifier whose hash goes to the account service
// with the request for the sign-in page, kept encrypted under a one-attempt key until the
// browser's callback brings the exchange token, then sent with it for the vault token. Any page
// or process can open a callback, so each attempt also has a random "state" that its success
// pages hand back in the callback; a callback without it is refused and leaves the attempt as
// it is. The attempt stays until an exchange succeeds or a new attempt replaces it. The
// verifier, its key, the state, the exchange token and the tokens never reach a log line.
// GUI thread; completions are called on the main queue and hold the service weakly.
class LoginService : public std::enable_shared_from_this<LoginService> {
public:
    enum class ActionType { signup, login };

    // The content of a sign-in callback.
    struct LoginParameters {
        QString token;
        ActionType actionType = ActionType::login;
        // The attempt's value as the callback brought it; empty when it brought none.
        QString state;
    };

    // A stored sign-in attempt.
    struct Attempt {
        CXSecretBytes verifier;
        std::string attemptId;
        // Empty for an attempt stored without one: no callback matches it.
        CXSecretBytes state;
    };

    // The answer to the sign-in-page request.
    struct OAuthResponse {
        static constexpr std::string_view kRecordName = "OAuthResponse";
        std::string redirectUrl;
        std::string attemptId;
        // Throws api::DecodingError when a key is missing or not text.
        static OAuthResponse read(const api::JsonObjectReader& reader);
    };

    struct Collaborators {
        std::shared_ptr<UserServiceProtocol> userService;
        std::shared_ptr<APIServiceProtocol> apiService;
        // The feedback state's refresh; none: nothing to refresh.
        std::function<void()> refreshFeedbackState;
        // None: no notification centre to connect.
        std::shared_ptr<NotificationCenterConnectionPort> ncConnectionService;
        std::shared_ptr<CXCoreClientProtocol> cxCoreInitializeService;
        // The cloud quota's update; none: nothing to update.
        std::function<void()> updateQuota;
        std::shared_ptr<PersistentStorage> settings;
        KeychainStringStore* keychain = nullptr;
        std::shared_ptr<const CryptoToolbox> crypto;
        std::function<void()> notifyUserBecameReady;
        std::function<void(const TrackableEvent&)> trackEvent;
        // The product's web site: scheme and host, no trailing slash.
        QString siteBaseURL;
        vexo::Logger* logger = nullptr;
    };

    using PageCompletion = std::function<void(std::variant<QUrl, CommonError>)>;

    static std::shared_ptr<LoginService> create(Collaborators collaborators);
    virtual ~LoginService() = default;

    // Asks for the sign-in page of a new attempt and stores the attempt. The completion runs
    // once: with the page, or with the request's error, failedToDecode for an answer without a
    // valid page address, generateRandomBytesFailed when no verifier can be made.
    void openAuthenticationPage(bool signup, PageCompletion completion);

    // The verifier (standard Base64 of 64 random bytes) and its challenge (lower-case hex of its
    // SHA-256); none when the random bytes cannot be made (logged).
    std::optional<std::pair<CXSecretBytes, std::string>> generateChallenge() const;
    // Encrypts the three under a fresh key kept in the keychain as "auth_key"; replaces the
    // attempt.
    void save(const CXSecretBytes& verifier, const std::string& attemptId,
              const CXSecretBytes& state);
    // The stored attempt, left in place; none when the key, the verifier or the attempt
    // identifier is missing or does not open.
    std::optional<Attempt> readVerifierAndAttemptId() const;
    // Removes the stored attempt (its three settings and "auth_key").
    void removeAttempt();

    // False, with one warning line, for a callback while an attempt is stored whose state the
    // callback does not bring, or while that attempt's exchange is under way; the attempt is not
    // touched. True without a stored attempt: the exchange then ends as the missing attempt.
    bool acceptsCallback(const QString& state);

    // Exchanges the callback's token for the vault token, stores it and the current user, then
    // refreshes the user and tracks the sign-in. A callback acceptsCallback() refuses ends with
    // missingParamsForTokenFetch and sends nothing.
    void fetchToken(const QString& exchangeToken, const QString& state, ActionType actionType,
                    AccountCompletion completion);
    void tokenCreationSuccessful(const QByteArray& data, AccountCompletion completion);
    std::optional<Token> decodeAndSetTokenData(const QByteArray& data);

    // fetchToken(), then the core library's account session, the notification centre and the
    // quota. Cold: each subscription signs in once.
    rx::Observable<rx::Unit> fetchTokenObservable(const QString& exchangeToken,
                                                  const QString& state, ActionType actionType);

    static QByteArray sha256Digest(const QByteArray& data);

protected:
    explicit LoginService(Collaborators collaborators);

private:
    // The site's page; a success page also carries the attempt's state for its callback.
    QString redirectAddress(const char* path, const CXSecretBytes* state) const;
    // True, logged once, for a callback of `state` that the stored attempt does not take.
    bool refuses(const std::optional<Attempt>& attempt, const QString& state) const;
    // Runs the request on the main queue: its error to `failed`, its body to `succeeded`, only
    // while the service exists.
    void execute(const ApiRequest& request, std::function<void(const CommonError&)> failed,
                 std::function<void(LoginService&, const QByteArray&)> succeeded);

    Collaborators m_collaborators;
    // An exchange with the stored attempt's state is under way: its state is used.
    bool m_exchanging = false;
};

// "signup" or "login".
QString actionTypeText(LoginService::ActionType type);

}  // namespace cofferix

// Registered under its protocol's name; the class is its own interface.
template <>
struct cofferix::ServiceName<cofferix::LoginService> {
    static constexpr std::string_view value = "LoginServiceProtocol";
};
