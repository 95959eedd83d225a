#include "signin/LoginService.h"

#include <QPointer>

#include "VexoLogger/Logger.h"
#include "account/token/Token.h"
#include "account/user/UserService.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/ResponseDecoding.h"
#include "api/components/AccountRequests.h"
#include "api/records/JsonReader.h"
#include "common/HexEncoding.h"
#include "core/CXCoreClientProtocol.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "rx/Scheduler.h"
#include "signin/HexText.h"
#include "signin/NotificationCenterConnectionPort.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

constexpr std::size_t kVerifierBytes = 64;
constexpr std::size_t kAttemptKeyBytes = 32;
constexpr std::size_t kAttemptStateBytes = 32;
constexpr const char* kRedirectQuery = "?return=1&redirect_upon_open=1";
constexpr const char* kFetchTokenFunction = "fetchToken(exchangeToken:completion:)";

vexo::LogCall call(const char* function) {
    return vexo::LogCall{.function = function};
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

QByteArray toData(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::span<const std::uint8_t> spanOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

// Equal texts, in a time that depends on their lengths only.
bool sameAttemptState(std::string_view stored, std::string_view given) {
    if (stored.size() != given.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t index = 0; index < stored.size(); ++index) {
        difference |= static_cast<unsigned char>(stored[index] ^ given[index]);
    }
    return difference == 0;
}

// Only a web page goes to the browser: an answer naming another scheme is no page address.
bool isPageAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

QString actionTypeText(LoginService::ActionType type) {
    return type == LoginService::ActionType::signup ? QStringLiteral("signup")
                                                    : QStringLiteral("login");
}

LoginService::OAuthResponse LoginService::OAuthResponse::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("redirect_uri"), r.required<std::string>("attempt")};
}

std::shared_ptr<LoginService> LoginService::create(Collaborators collaborators) {
    return std::shared_ptr<LoginService>(new LoginService(std::move(collaborators)));
}

LoginService::LoginService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    Q_ASSERT(m_collaborators.apiService && m_collaborators.settings && m_collaborators.keychain &&
             m_collaborators.crypto && m_collaborators.logger);
}

QString LoginService::redirectAddress(const char* path, const CXSecretBytes* state) const {
    const QString page =
        m_collaborators.siteBaseURL + QLatin1String(path) + QLatin1String(kRedirectQuery);
    return state ? page + QLatin1String("&state=") +
                       QString::fromLatin1(state->text().data(), static_cast<int>(state->size()))
                 : page;
}

QByteArray LoginService::sha256Digest(const QByteArray& data) {
    return toData(CXIdentityCrypto::sha256(spanOf(data)));
}

std::optional<std::pair<CXSecretBytes, std::string>> LoginService::generateChallenge() const {
    try {
        CXSecretBytes verifier = m_collaborators.crypto->randomBytesBase64(kVerifierBytes);
        const std::vector<std::uint8_t> digest = CXIdentityCrypto::sha256(verifier.bytes());
        if (verifier.empty() || digest.size() != 32) {
            throw CommonError::generateRandomBytesFailed();
        }
        return std::make_pair(std::move(verifier), hexEncodedString(digest, HexLetters::lower));
    } catch (const CommonError&) {
        m_collaborators.logger->error("Failed to generate Challenge", call("generateChallenge()"));
        return std::nullopt;
    }
}

void LoginService::openAuthenticationPage(bool signup, PageCompletion completion) {
    auto challenge = generateChallenge();
    if (!challenge) {
        completion(CommonError::generateRandomBytesFailed());
        return;
    }
    const CXSecretBytes stateBytes = m_collaborators.crypto->core().randomBytes(kAttemptStateBytes);
    if (stateBytes.size() != kAttemptStateBytes) {
        m_collaborators.logger->error("Failed to generate Challenge", call("generateChallenge()"));
        completion(CommonError::generateRandomBytesFailed());
        return;
    }
    auto state = std::make_shared<CXSecretBytes>(hexSecretText(stateBytes));
    auto request = std::make_shared<const APIRequestBuilderLoginUrl>(
        challenge->second,
        redirectAddress("/vexoaccount-login-success/", state.get()).toStdString(),
        redirectAddress("/vexoaccount-signup-success/", state.get()).toStdString(),
        redirectAddress("/vexoaccount-auth-error/", nullptr).toStdString(), signup);
    auto verifier = std::make_shared<CXSecretBytes>(std::move(challenge->first));
    execute(request, completion,
            [verifier, state, completion](LoginService& self, const QByteArray& body) {
                const auto answer = decode<OAuthResponse>(body, true, *self.m_collaborators.logger);
                const QUrl page =
                    answer ? QUrl(QString::fromStdString(answer->redirectUrl), QUrl::StrictMode)
                           : QUrl();
                if (!answer || !isPageAddress(page) || answer->attemptId.empty()) {
                    completion(CommonError::failedToDecode());
                    return;
                }
                self.save(*verifier, answer->attemptId, *state);
                completion(page);
            });
}

void LoginService::execute(const ApiRequest& request,
                           std::function<void(const CommonError&)> failed,
                           std::function<void(LoginService&, const QByteArray&)> succeeded) {
    const std::weak_ptr<LoginService> weak = weak_from_this();
    m_collaborators.apiService->executeRequest(
        request, nullptr,
        [weak, failed = std::move(failed), succeeded = std::move(succeeded)](RequestResult result) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (const CommonError* error = std::get_if<CommonError>(&result)) {
                failed(*error);
            } else {
                succeeded(*self, std::get<QByteArray>(result));
            }
        });
}

void LoginService::save(const CXSecretBytes& verifier, const std::string& attemptId,
                        const CXSecretBytes& state) {
    const IdentityCryptoCore& core = m_collaborators.crypto->core();
    const CXSecretBytes key = core.randomBytes(kAttemptKeyBytes);
    const auto sealed = [&](std::span<const std::uint8_t> plain) {
        if (key.size() != kAttemptKeyBytes) {
            return QByteArray();
        }
        auto result = core.encryptXChaCha20(key, plain);
        return result.ok() ? toData(result.value()) : QByteArray();
    };
    PersistentStorage& settings = *m_collaborators.settings;
    settings.set(defaultsKeys::verifier, sealed(verifier.bytes()));
    settings.set(defaultsKeys::attemptId, sealed(bytesOf(attemptId)));
    settings.set(defaultsKeys::attemptState, sealed(state.bytes()));
    try {
        const CXSecretBytes hex = hexSecretText(key);
        m_collaborators.keychain->saveString(
            KeychainValueKey::authKey,
            QString::fromLatin1(hex.text().data(), static_cast<int>(hex.size())));
    } catch (const KeychainError& error) {
        m_collaborators.logger->error(
            "Failed to save auth keys: " + error.localizedDescription().toStdString(),
            call("save(verifier:attemptId:)"));
    }
}

std::optional<LoginService::Attempt> LoginService::readVerifierAndAttemptId() const {
    const std::optional<QString> stored =
        m_collaborators.keychain->loadString(KeychainValueKey::authKey);
    if (!stored) {
        return std::nullopt;
    }
    QByteArray keyText = stored->toLatin1();
    const std::optional<CXSecretBytes> key =
        decodeHexSecret(std::string_view(keyText.constData(), keyText.size()));
    keyText.fill('\0');
    if (!key || key->size() != kAttemptKeyBytes) {
        return std::nullopt;
    }
    PersistentStorage& settings = *m_collaborators.settings;
    const std::optional<QByteArray> sealedVerifier = settings.get(defaultsKeys::verifier);
    const std::optional<QByteArray> sealedAttempt = settings.get(defaultsKeys::attemptId);
    if (!sealedVerifier || !sealedAttempt) {
        return std::nullopt;
    }
    const IdentityCryptoCore& core = m_collaborators.crypto->core();
    auto verifier = core.decryptXChaCha20(*key, spanOf(*sealedVerifier));
    if (!verifier.ok()) {
        return std::nullopt;
    }
    auto attempt = core.decryptXChaCha20(*key, spanOf(*sealedAttempt));
    if (!attempt.ok()) {
        return std::nullopt;
    }
    const QString verifierText = QString::fromUtf8(verifier.value().text().data(),
                                                   static_cast<int>(verifier.value().size()));
    const QString attemptText =
        QString::fromUtf8(attempt.value().text().data(), static_cast<int>(attempt.value().size()));
    if (verifierText.toUtf8().size() != static_cast<int>(verifier.value().size()) ||
        attemptText.toUtf8() !=
            QByteArray(attempt.value().text().data(), static_cast<int>(attempt.value().size()))) {
        return std::nullopt;  // not UTF-8
    }
    // An attempt of an earlier version has no state, and one that does not open is no state:
    // either way no callback matches it.
    CXSecretBytes state;
    if (const std::optional<QByteArray> sealedState = settings.get(defaultsKeys::attemptState)) {
        auto opened = core.decryptXChaCha20(*key, spanOf(*sealedState));
        if (opened.ok()) {
            state = std::move(opened).value();
        }
    }
    return Attempt{std::move(verifier).value(), attemptText.toStdString(), std::move(state)};
}

void LoginService::removeAttempt() {
    PersistentStorage& settings = *m_collaborators.settings;
    settings.set(defaultsKeys::verifier, std::nullopt);
    settings.set(defaultsKeys::attemptId, std::nullopt);
    settings.set(defaultsKeys::attemptState, std::nullopt);
    try {
        m_collaborators.keychain->remove(KeychainValueKey::authKey);
    } catch (const KeychainError& error) {
        m_collaborators.logger->error(
            "Failed to remove auth keys: " + error.localizedDescription().toStdString(),
            call("readVerifierAndAttemptId()"));
    }
}

bool LoginService::refuses(const std::optional<Attempt>& attempt, const QString& state) const {
    if (!attempt) {
        return false;
    }
    const QByteArray given = state.toUtf8();
    if (!m_exchanging && !attempt->state.empty() &&
        sameAttemptState(attempt->state.text(),
                         std::string_view(given.constData(), given.size()))) {
        return false;
    }
    m_collaborators.logger->warning(
        "Refused a sign-in callback that is not of the sign-in in progress",
        call(kFetchTokenFunction));
    return true;
}

bool LoginService::acceptsCallback(const QString& state) {
    return !refuses(readVerifierAndAttemptId(), state);
}

void LoginService::fetchToken(const QString& exchangeToken, const QString& state,
                              ActionType actionType, AccountCompletion completion) {
    const auto attempt = readVerifierAndAttemptId();
    if (refuses(attempt, state)) {
        completion(CommonError::missingParamsForTokenFetch());
        return;
    }
    if (!attempt) {
        completion(CommonError::missingParamsForTokenFetch());
        m_collaborators.logger->error("there are no mandatory variables",
                                      call(kFetchTokenFunction));
        return;
    }
    auto request = std::make_shared<const APIRequestBuilderAuthentication>(
        attempt->attemptId, std::string(attempt->verifier.text()), exchangeToken.toStdString());
    m_exchanging = true;
    const std::weak_ptr<LoginService> weak = weak_from_this();
    m_collaborators.apiService->executeRequest(
        request, nullptr,
        [weak, actionType, completion = std::move(completion)](RequestResult result) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_exchanging = false;
            // A refused exchange keeps the attempt: the genuine callback may still come.
            if (!std::holds_alternative<CommonError>(result)) {
                self->removeAttempt();
            }
            if (const CommonError* error = std::get_if<CommonError>(&result)) {
                completion(*error);
                self->m_collaborators.logger->error(error->errorDescription().toStdString(),
                                                    call(kFetchTokenFunction));
                return;
            }
            self->tokenCreationSuccessful(
                std::get<QByteArray>(result),
                [weak, actionType, completion](const std::optional<CommonError>& failure) {
                    const auto service = weak.lock();
                    if (failure || !service) {
                        completion(failure);
                        return;
                    }
                    const auto track = [weak, actionType,
                                        completion](const std::optional<CommonError>& refreshed) {
                        if (const auto again = weak.lock();
                            again && again->m_collaborators.trackEvent) {
                            again->m_collaborators.trackEvent({EventCategory::userOnboarding,
                                                               actionType == ActionType::signup
                                                                   ? EventAction::registerSuccess
                                                                   : EventAction::loginSuccess,
                                                               QString(), 0});
                        }
                        completion(refreshed);
                    };
                    if (service->m_collaborators.userService) {
                        service->m_collaborators.userService->fetchCurrentUser(track);
                    } else {
                        track(std::nullopt);
                    }
                });
        });
}

void LoginService::tokenCreationSuccessful(const QByteArray& data, AccountCompletion completion) {
    m_collaborators.logger->info("Token creation successful.",
                                 call("tokenCreationSuccessful(data:completion:)"));
    if (!decodeAndSetTokenData(data)) {
        completion(CommonError::userNotFound());
        return;
    }
    const std::weak_ptr<LoginService> weak = weak_from_this();
    execute(std::make_shared<const ApiRequestBuilderCurrentUser>(), completion,
            [weak, completion](LoginService& self, const QByteArray& body) {
                self.m_collaborators.settings->set(defaultsKeys::currentUserData, body);
                if (self.m_collaborators.notifyUserBecameReady) {
                    self.m_collaborators.notifyUserBecameReady();
                }
                completion(std::nullopt);
                if (const auto again = weak.lock();
                    again && again->m_collaborators.refreshFeedbackState) {
                    again->m_collaborators.refreshFeedbackState();
                }
            });
}

std::optional<Token> LoginService::decodeAndSetTokenData(const QByteArray& data) {
    std::optional<Token> token = decode<Token>(data, true, *m_collaborators.logger);
    if (!token) {
        return std::nullopt;
    }
    try {
        KeychainStringStore& keychain = *m_collaborators.keychain;
        keychain.saveString(KeychainValueKey::token, QString::fromStdString(token->token));
        keychain.saveString(KeychainValueKey::renewToken,
                            QString::fromStdString(token->renewToken));
        if (m_collaborators.notifyUserBecameReady) {
            m_collaborators.notifyUserBecameReady();
        }
    } catch (const KeychainError& error) {
        m_collaborators.logger->error(
            "Failed to save token: " + error.localizedDescription().toStdString(),
            call("decodeAndSetTokenData(data:)"));
    }
    return token;
}

rx::Observable<rx::Unit> LoginService::fetchTokenObservable(const QString& exchangeToken,
                                                            const QString& state,
                                                            ActionType actionType) {
    const std::weak_ptr<LoginService> weak = weak_from_this();
    const auto signIn = rx::Observable<rx::Unit>::create(
        [weak, exchangeToken, state, actionType](rx::Observer<rx::Unit> observer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->fetchToken(exchangeToken, state, actionType,
                             [observer](const std::optional<CommonError>& failure) {
                                 if (failure) {
                                     observer.onError(std::make_exception_ptr(*failure));
                                     return;
                                 }
                                 observer.onNext(rx::Unit());
                                 observer.onCompleted();
                             });
        });
    return signIn
        .flatMap([weak](const rx::Unit&) {
            const auto self = weak.lock();
            if (!self || !self->m_collaborators.cxCoreInitializeService) {
                return rx::Observable<rx::Unit>::just(rx::Unit());
            }
            return self->m_collaborators.cxCoreInitializeService->createAccountSession();
        })
        .observeOn(rx::MainScheduler())
        .map([weak](const rx::Unit& unit) {
            if (const auto self = weak.lock()) {
                NotificationCenterConnectionPort* nc =
                    self->m_collaborators.ncConnectionService.get();
                if (nc && !nc->isConnectedOrConnecting()) {
                    nc->fetchConfig();
                }
                if (self->m_collaborators.updateQuota) {
                    self->m_collaborators.updateQuota();
                }
            }
            return unit;
        });
}

}  // namespace cofferix
