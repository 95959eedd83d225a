#include "SigninHarness.h"

#include <QUrlQuery>

#include "api/APIRequestExecutor.h"
#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "api/UserAPIStateListenerService.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace signintest {

using namespace cofferix;

CXSecretBytes ChosenRandomCrypto::randomBytes(std::size_t count) const {
    // Checked first, so a refusal wins over chosen bytes; the empty result is how the draw reports
    // failure.
    if (refuse) {
        return CXSecretBytes();
    }
    // Chosen bytes answer a 64-byte draw whatever their own length; they are copied, so a repeated
    // draw gives the same bytes.
    if (count == 64 && verifierBytes) {
        return CXSecretBytes(*verifierBytes);
    }
    return forward().randomBytes(count);
}

SigninHarness::SigninHarness()
    : m_crypto(std::make_shared<ChosenRandomCrypto>()),
      m_users(std::make_shared<RecordingUserService>()) {
    auto handler = std::make_shared<APIErrorHandler>(
        std::make_shared<UserAPIStateListenerService>(), m_log.logger());
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(caBundlePath()), KeychainStringStore::shared(),
        QStringLiteral("VexoApp Linux (regular/1.0) Linux/6.1.0"), apiBaseURL());
    m_service = APIService::create(executor, handler);
    // A test may put another client into m_api before makeLoginService(); m_service stays the one
    // over the emulator.
    m_api = m_service;
}

void SigninHarness::SetUp() {
    m_account = apitest::createAccount();
    // Nothing of an earlier case in this process.
    for (const auto key :
         {KeychainValueKey::authKey, KeychainValueKey::token, KeychainValueKey::renewToken}) {
        KeychainStringStore::shared().remove(key);
    }
    for (const auto key :
         {defaultsKeys::verifier, defaultsKeys::attemptId, defaultsKeys::currentUserData}) {
        PersistentStorage::shared()->set(key, std::nullopt);
    }
}

std::shared_ptr<LoginService> SigninHarness::makeLoginService() {
    // m_api and m_core are copied here, so set them first. The two lambdas hold `this`: the
    // service must not call them once the fixture is gone.
    return LoginService::create(LoginService::Collaborators{
        .userService = m_users,
        .apiService = m_api,
        .cxCoreInitializeService = m_core,
        .settings = PersistentStorage::shared(),
        .keychain = &KeychainStringStore::shared(),
        .crypto = std::make_shared<CryptoToolbox>(m_crypto),
        .notifyUserBecameReady = [this] { ++m_readyChecks; },
        .trackEvent = [this](const TrackableEvent& event) { m_events.push_back(event); },
        .siteBaseURL = apitest::emulator().origin,
        .logger = &m_log.logger()});
}

std::variant<QUrl, CommonError> SigninHarness::openPage(LoginService& service, bool signup) {
    std::optional<std::variant<QUrl, CommonError>> answer;
    int calls = 0;
    service.openAuthenticationPage(signup, [&](std::variant<QUrl, CommonError> result) {
        ++calls;
        answer = std::move(result);
    });
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return answer.has_value(); }));
    // Gives a second callback the chance to arrive, so the count below can catch it.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(calls, 1);
    return answer.value_or(CommonError::unknown());
}

QString SigninHarness::completeAttempt(const QUrl& page) {
    const auto answer = apitest::emulatorCall(
        "POST", QStringLiteral("/_emulator/accounts/oauth/complete"),
        nlohmann::json{{"attempt", queryItem(page, QStringLiteral("attempt")).toStdString()},
                       {"user_id", m_account.userId}});
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return QString::fromStdString(answer.body.value("exchange_token", std::string()));
}

std::optional<CommonError> SigninHarness::fetchToken(LoginService& service,
                                                     const QString& exchangeToken,
                                                     LoginService::ActionType action,
                                                     std::optional<QString> state) {
    // A state passed in is sent as it is, even an empty one; only a missing one is filled from the
    // stored attempt.
    if (!state) {
        const auto attempt = service.readVerifierAndAttemptId();
        state = attempt ? QString::fromLatin1(attempt->state.text().data(),
                                              static_cast<int>(attempt->state.size()))
                        : QString();
    }
    // The outer optional says that the callback ran, the inner one holds the failure. Success is
    // thus an outer value with nothing inside, and a callback that never came ends as unknown().
    std::optional<std::optional<CommonError>> answer;
    service.fetchToken(exchangeToken, *state, action,
                       [&](const std::optional<CommonError>& failure) { answer = failure; });
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return answer.has_value(); }));
    return answer.value_or(CommonError::unknown());
}

QString queryItem(const QUrl& url, const QString& name) {
    // Percent codes are resolved, so "a%2Bb" gives "a+b"; an absent item gives an empty string.
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace signintest
