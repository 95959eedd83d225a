/*
 * Runs one whole sign-in and sign-out, with a refused callback and a failing second sign-out among
 * them, and then searches each captured log line for the secrets involved. The secrets are
 * gathered along the way, since each is gone from its store after the step that uses it up.
 */
#include "SigninHarness.h"
#include "dispatch/testing/MainLoop.h"
#include "signin/LogoutService.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace signintest {
namespace {

using namespace cofferix;

using SignInLogCheck = SigninHarness;

// Every line the sign-in, the requests and the sign-out wrote goes to the one captured log.
TEST_F(SignInLogCheck, NoSecretOfASignInAndSignOutReachesTheLog) {
    const auto login = makeLoginService();
    const QUrl page = std::get<QUrl>(openPage(*login));
    const QString exchange = completeAttempt(page);
    // The verifier and state as the service saw them, read back from the stored attempt.
    const auto attempt = login->readVerifierAndAttemptId();
    // Read before the exchange, because a successful one removes the stored attempt.
    ASSERT_TRUE(attempt);
    const std::string verifier(attempt->verifier.text());
    const std::string state(attempt->state.text());
    // A refused callback's line names nothing of it.
    EXPECT_EQ(fetchToken(*login, exchange, LoginService::ActionType::login, QStringLiteral("x")),
              CommonError::missingParamsForTokenFetch());
    ASSERT_EQ(fetchToken(*login, exchange), std::nullopt);
    const auto token = KeychainStringStore::shared().loadString(KeychainValueKey::token);
    const auto renewToken = KeychainStringStore::shared().loadString(KeychainValueKey::renewToken);
    // Both are copied before logout() removes them from the keychain.
    ASSERT_TRUE(token && renewToken);

    const auto logout = LogoutService::create(
        LogoutService::Collaborators{.apiService = m_service,
                                     .persistentStorage = PersistentStorage::shared(),
                                     .keychain = &KeychainStringStore::shared(),
                                     .logger = &m_log.logger()});
    logout->logout(ActionSelectedFrom::mainApp);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, *token).status ==
               401;
    }));
    // A second sign-out's refused request is logged too.
    KeychainStringStore::shared().saveString(KeychainValueKey::token, *token);
    // The token was put back because a sign-out without one sends no request. It is already
    // revoked, so the wait that follows simply gives the failure half a second to be logged.
    logout->logout(ActionSelectedFrom::mainApp);
    (void)dispatch::testing::runMainUntil([] { return false; }, std::chrono::milliseconds(500));

    const std::vector<std::string> lines = m_log.lines();
    ASSERT_FALSE(lines.empty());
    // Shows that the log did capture the sign-in; otherwise the loop below could pass for want of
    // lines.
    EXPECT_GE(m_log.count("Token creation successful."), 1u);
    for (const std::string& line : lines) {
        // Each secret must be non-empty: an empty string is found at position 0 of any line.
        for (const std::string& secret : {verifier, exchange.toStdString(), token->toStdString(),
                                          renewToken->toStdString(), attempt->attemptId, state}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        // Looks for the parameter names as well, as a percent-encoded value would slip past the
        // plain search above.
        EXPECT_EQ(line.find("verifier="), std::string::npos) << line;
        EXPECT_EQ(line.find("exchange_token="), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace signintest
