/*
 * Drives LoginService from opening a sign-in page to spending the exchange token, with the
 * emulator answering the requests. openPage() starts an attempt, completeAttempt() turns the
 * page's URL into an exchange token, and fetchToken() trades that for the account's tokens. An
 * attempt is kept in two places, the auth key in the keychain and the verifier, attempt id and
 * state in the settings. The cases take a storedAttempt() snapshot around these steps and compare
 * it with kAll or kNone, because the attempt must outlast failures and refusals and go only with a
 * successful exchange.
 */
#include <QUrlQuery>
#include <numeric>

#include "SigninHarness.h"
#include "account/token/Token.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"

namespace signintest {
namespace {

using namespace cofferix;

// Fixed input, so the Base64 text and its digest can be written down as constants. 64 bytes are 21
// groups of three and one byte over, which gives 22 * 4 = 88 characters ending in "==".
std::vector<std::uint8_t> countingBytes() {
    std::vector<std::uint8_t> bytes(64);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}
// Standard Base64 of the bytes 0 to 63.
constexpr const char* kCountingVerifier =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+Pw==";
// printf %s "$verifier" | sha256sum
constexpr const char* kCountingChallenge =
    "25134bdc72c5e5643404500bcd4ef5f7a345da517448fafc496855124a4b93d7";

KeychainStringStore& keychain() {
    return KeychainStringStore::shared();
}
PersistentStorage& settings() {
    return *PersistentStorage::shared();
}

// Records which parts of an attempt are present, not what they hold. An attempt with a corrupted
// value therefore still equals kAll.
struct StoredAttempt {
    bool authKey;
    bool verifier;
    bool attemptId;
    bool state;
    bool operator==(const StoredAttempt&) const = default;
    // GoogleTest finds this by argument lookup and prints one digit for each part: 1101 means that
    // only the attempt id is gone.
    friend void PrintTo(const StoredAttempt& a, std::ostream* out) {
        *out << a.authKey << a.verifier << a.attemptId << a.state;
    }
};
// The values are matched to the fields by position, so their order here must follow the
// declaration.
StoredAttempt storedAttempt() {
    return {keychain().loadString(KeychainValueKey::authKey).has_value(),
            settings().get(defaultsKeys::verifier).has_value(),
            settings().get(defaultsKeys::attemptId).has_value(),
            settings().get(defaultsKeys::attemptState).has_value()};
}
constexpr StoredAttempt kAll{true, true, true, true};
constexpr StoredAttempt kNone{false, false, false, false};

using LoginChallenge = SigninHarness;

// The digest is taken over the 88 characters of the Base64 text, not over the 64 bytes it encodes.
// Hashing the raw bytes would give another challenge.
TEST_F(LoginChallenge, IsTheHexSha256OfTheVerifiersText) {
    m_crypto->verifierBytes = countingBytes();
    const auto challenge = makeLoginService()->generateChallenge();
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->first.text(), kCountingVerifier);
    EXPECT_EQ(challenge->second, kCountingChallenge);
    EXPECT_EQ(LoginService::sha256Digest(QByteArray(kCountingVerifier)).toHex().toStdString(),
              kCountingChallenge);
}

TEST_F(LoginChallenge, WithoutRandomBytesThePageCompletesOnceWithTheToolboxError) {
    const auto service = makeLoginService();
    // Taken before the page is opened, so that requests logged earlier are left out of the search
    // below.
    const std::int64_t since = apitest::lastLoggedId();
    m_crypto->refuse = true;
    EXPECT_FALSE(service->generateChallenge());
    const auto answer = openPage(*service);
    ASSERT_TRUE(std::holds_alternative<CommonError>(answer));
    EXPECT_EQ(std::get<CommonError>(answer), CommonError::generateRandomBytesFailed());
    // One line comes from the direct generateChallenge() call and one from openPage(), which needs
    // a challenge too.
    EXPECT_EQ(m_log.count("Failed to generate Challenge"), 2u);
    EXPECT_EQ(storedAttempt(), kNone);
    for (const auto& call :
         apitest::loggedRequests(QStringLiteral("/v1/users/oauth/login"), since)) {
        EXPECT_NE(call.value("body", std::string()).find(kCountingChallenge), 0u);
    }
}

TEST_F(LoginChallenge, ThePageRequestCarriesTheChallengeTheFlowAndTheSitesPages) {
    m_crypto->verifierBytes = countingBytes();
    const std::int64_t since = apitest::lastLoggedId();
    const auto service = makeLoginService();
    const auto page = openPage(*service, true);
    ASSERT_TRUE(std::holds_alternative<QUrl>(page));
    const auto attempt = service->readVerifierAndAttemptId();
    ASSERT_TRUE(attempt);
    // The success pages hand the attempt's state back in their callback.
    const std::string state = "&state=" + std::string(attempt->state.text());
    nlohmann::json sent;
    // The log may hold other login requests, so the body is picked by its challenge. If none
    // matches, sent stays null and the comparison below fails.
    for (const auto& call :
         apitest::loggedRequests(QStringLiteral("/v1/users/oauth/login"), since)) {
        const auto body = nlohmann::json::parse(call.value("body", std::string("{}")));
        if (body.value("challenge", std::string()) == kCountingChallenge) {
            sent = body;
        }
    }
    const std::string site = apitest::emulator().origin.toStdString();
    // Compares the whole object, so an extra key fails as surely as a missing one. The state is
    // part of both success pages but not of the failure page.
    EXPECT_EQ(sent,
              (nlohmann::json{
                  {"challenge", kCountingChallenge},
                  {"login_success_redirect_uri",
                   site + "/vexoaccount-login-success/?return=1&redirect_upon_open=1" + state},
                  {"signup_success_redirect_uri",
                   site + "/vexoaccount-signup-success/?return=1&redirect_upon_open=1" + state},
                  {"failure_redirect_uri",
                   site + "/vexoaccount-auth-error/?return=1&redirect_upon_open=1"},
                  {"preferred_flow", "registration"}}));
    // The verifier itself never leaves the machine, nor reaches the log.
    for (const std::string& line : m_log.lines()) {
        EXPECT_EQ(line.find(kCountingVerifier), std::string::npos) << line;
    }
}

// Fails the test when the stored attempt is still there as the token request goes out.
class AttemptCheckingApi final : public APIServiceProtocol {
public:
    explicit AttemptCheckingApi(std::shared_ptr<APIServiceProtocol> inner)
        : m_inner(std::move(inner)) {}
    std::shared_ptr<APIRequestCancallable> executeRequest(const ApiRequest& request,
                                                          dispatch::Queue* queue,
                                                          APICompletion completion,
                                                          const RequestOptions& options) override {
        if (request->path() == "/v1/users/oauth/token") {
            // The snapshot is taken before the request is passed on, so it shows the stores as
            // they are when the request leaves. There is one entry for each token request, so the
            // vector's size also tells how many exchanges were sent.
            storedAtTokenRequest.push_back(storedAttempt());
        }
        return m_inner->executeRequest(request, queue, std::move(completion), options);
    }
    void checkUserSession(std::function<void(bool)> completion) override {
        m_inner->checkUserSession(std::move(completion));
    }
    std::vector<StoredAttempt> storedAtTokenRequest;

private:
    std::shared_ptr<APIServiceProtocol> m_inner;
};

using LoginAttemptStore = SigninHarness;

TEST_F(LoginAttemptStore, TwoAttemptsLeaveTheSecond) {
    const auto service = makeLoginService();
    const auto first = std::get<QUrl>(openPage(*service));
    // The second page replaces the stored attempt of the first. std::get throws if either call
    // answered with an error, which GoogleTest reports as a failure.
    const auto second = std::get<QUrl>(openPage(*service));
    ASSERT_NE(queryItem(first, "attempt"), queryItem(second, "attempt"));
    const auto read = service->readVerifierAndAttemptId();
    ASSERT_TRUE(read);
    EXPECT_EQ(QString::fromStdString(read->attemptId), queryItem(second, "attempt"));
    EXPECT_EQ(read->verifier.size(), 88u);
    EXPECT_EQ(read->state.size(), 64u);
    // Reading takes nothing away: only a successful exchange does.
    EXPECT_EQ(storedAttempt(), kAll);
}

// A later run reads the settings file afresh: the attempt of the run that asked for the page is
// still there for the callback that starts the program.
TEST_F(LoginAttemptStore, TheAttemptSurvivesARestart) {
    const auto page = std::get<QUrl>(openPage(*makeLoginService()));
    // A separate storage object over the same folder, built after the page was opened, so the
    // settings have to come from the file and not from the first object's memory. The keychain is
    // the same shared store.
    auto laterRun = std::make_shared<PersistentStorage>(
        SettingsFile(SettingsFile::defaultFolder(), m_log.logger()), m_log.logger());
    // The user service, event tracker and site address are left out, as reading an attempt does
    // without them.
    const auto service = LoginService::create(
        LoginService::Collaborators{.apiService = m_service,
                                    .settings = laterRun,
                                    .keychain = &keychain(),
                                    .crypto = std::make_shared<CryptoToolbox>(m_crypto),
                                    .logger = &m_log.logger()});
    const auto read = service->readVerifierAndAttemptId();
    ASSERT_TRUE(read);
    EXPECT_EQ(QString::fromStdString(read->attemptId), queryItem(page, "attempt"));
}

struct Corruption {
    const char* name;
    // A function and not a value, because the change must be made after openPage() has stored an
    // attempt, long after the table itself is built.
    std::function<void()> corrupt;
    friend void PrintTo(const Corruption& row, std::ostream* out) { *out << row.name; }
};

class LoginAttemptCorruption : public SigninHarness,
                               public ::testing::WithParamInterface<Corruption> {};

// One damaged part is enough to make the whole attempt unreadable, yet nothing is deleted. The log
// line is counted after both calls and expected once: it belongs to the failed token fetch, and a
// plain read adds none.
TEST_P(LoginAttemptCorruption, ReadsNothingAndLeavesAllThree) {
    const auto service = makeLoginService();
    ASSERT_TRUE(std::holds_alternative<QUrl>(openPage(*service)));
    GetParam().corrupt();
    EXPECT_FALSE(service->readVerifierAndAttemptId());
    EXPECT_EQ(storedAttempt(), kAll);
    EXPECT_EQ(fetchToken(*service, QStringLiteral("x")), CommonError::missingParamsForTokenFetch());
    EXPECT_EQ(m_log.count("there are no mandatory variables"), 1u);
}

// Needs a stored, non-empty value under the key, since the optional is dereferenced unchecked. XOR
// with 1 flips the lowest bit, so 0x41 becomes 0x40: the value always changes while its length
// stays the same.
void flipFirstByte(DefaultsKey<std::optional<QByteArray>> key) {
    QByteArray data = *settings().get(key);
    data[0] = static_cast<char>(data[0] ^ 1);
    settings().set(key, data);
}

// The last argument turns each row's name into part of the test's name, so the names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LoginAttemptStore, LoginAttemptCorruption,
    ::testing::Values(
        Corruption{"AuthKeyNotHex",
                   [] {
                       // 63 + 1 = 64 characters, so the length is that of the next-but-one row and
                       // only the final "G" is no hex digit.
                       keychain().saveString(KeychainValueKey::authKey,
                                             QString(63, QLatin1Char('A')) + QLatin1Char('G'));
                   }},
        Corruption{"AuthKeyEmpty",
                   [] { keychain().saveString(KeychainValueKey::authKey, QString()); }},
        Corruption{"AuthKeyOfAnotherAttempt",
                   [] {
                       // All 64 characters are hex digits, so this row has to be turned down for
                       // something other than a bad digit.
                       keychain().saveString(KeychainValueKey::authKey,
                                             QString(64, QLatin1Char('a')));
                   }},
        Corruption{"VerifierChanged", [] { flipFirstByte(defaultsKeys::verifier); }},
        Corruption{"AttemptChanged", [] { flipFirstByte(defaultsKeys::attemptId); }},
        Corruption{"VerifierTruncated",
                   [] { settings().set(defaultsKeys::verifier, QByteArray(20, 'x')); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginAttemptStore, TheAttemptStaysUntilItsExchangeSucceedsThenASecondCallbackFindsNone) {
    auto checking = std::make_shared<AttemptCheckingApi>(m_service);
    auto service = LoginService::create([&] {
        LoginService::Collaborators c{
            .userService = m_users,
            .apiService = checking,
            .settings = PersistentStorage::shared(),
            .keychain = &keychain(),
            .crypto = std::make_shared<CryptoToolbox>(m_crypto),
            .trackEvent = [this](const TrackableEvent& event) { m_events.push_back(event); },
            .siteBaseURL = apitest::emulator().origin,
            .logger = &m_log.logger()};
        return c;
    }());
    const QString exchange = completeAttempt(std::get<QUrl>(openPage(*service)));
    EXPECT_EQ(fetchToken(*service, exchange), std::nullopt);
    // Exactly one token request went out, and the whole attempt was still stored at that moment.
    // The next line shows it gone once the exchange has succeeded.
    EXPECT_EQ(checking->storedAtTokenRequest, std::vector<StoredAttempt>{kAll});
    EXPECT_EQ(storedAttempt(), kNone);
    // With nothing stored, the same exchange token is answered locally: the count of token
    // requests stays at 1.
    EXPECT_EQ(fetchToken(*service, exchange, LoginService::ActionType::login, QString()),
              CommonError::missingParamsForTokenFetch());
    EXPECT_EQ(checking->storedAtTokenRequest.size(), 1u);
}

// Any page or process can open a cofferix://login link: one that does not bring the attempt's
// state is refused, logged once, sends nothing and leaves the attempt for the genuine one.
TEST_F(LoginAttemptStore, ForgedCallbacksAreRefusedAndTheGenuineOneStillSignsIn) {
    auto checking = std::make_shared<AttemptCheckingApi>(m_service);
    // Must be set before makeLoginService(), so that the service's requests pass through the
    // recording wrapper. The empty and size checks below rest on that.
    m_api = checking;
    const auto service = makeLoginService();
    ASSERT_TRUE(std::holds_alternative<QUrl>(openPage(*service)));
    // This state was genuine until the second page replaced it. It is kept to show that a
    // superseded attempt's callback is refused as well.
    const auto earlierState = service->readVerifierAndAttemptId()->state;
    const QUrl page = std::get<QUrl>(openPage(*service));
    const auto attempt = service->readVerifierAndAttemptId();
    ASSERT_TRUE(attempt);
    const QString state =
        QString::fromLatin1(attempt->state.text().data(), static_cast<int>(attempt->state.size()));
    const QString refused = QStringLiteral("Refused a sign-in callback");
    // Besides an empty and an unrelated value, these are near misses: the replaced state, the
    // right one in lower case, its first 63 characters, and all 64 with one more. The comparison
    // must be exact in case and length.
    const QString forged[] = {
        QString(),
        QStringLiteral("forged"),
        QString::fromLatin1(earlierState.text().data(), static_cast<int>(earlierState.size())),
        state.toLower(),
        state.left(63),
        state + QLatin1Char('0'),
    };
    std::size_t count = 0;
    for (const QString& callback : forged) {
        SCOPED_TRACE(callback.toStdString());
        EXPECT_FALSE(service->acceptsCallback(callback));
        EXPECT_EQ(fetchToken(*service, QStringLiteral("forged"), LoginService::ActionType::login,
                             callback),
                  CommonError::missingParamsForTokenFetch());
        // acceptsCallback() and fetchToken() each log one refusal, so the total is 2 after the
        // first value and 12 after the sixth.
        count += 2;
        EXPECT_EQ(m_log.count(refused.toStdString()), count);
        EXPECT_EQ(storedAttempt(), kAll);
    }
    EXPECT_TRUE(checking->storedAtTokenRequest.empty());
    // A refused state ends the call before the stored attempt is reported as missing, so the other
    // log line does not appear.
    EXPECT_EQ(m_log.count("there are no mandatory variables"), 0u);

    ASSERT_TRUE(service->acceptsCallback(state));
    const QString exchange = completeAttempt(page);
    // While its exchange is under way, the state is used: a replay of the callback is refused.
    std::optional<std::optional<CommonError>> answer;
    // Called directly instead of through the harness's fetchToken(), so the case can look at the
    // service before the answer arrives. In the nested optional the outer level says whether the
    // completion has run and the inner one holds its error: an empty inner value is success.
    service->fetchToken(exchange, state, LoginService::ActionType::login,
                        [&](const std::optional<CommonError>& failure) { answer = failure; });
    // Checked before the main loop is run. acceptsCallback() took this same state a few lines
    // above, so it is the started exchange, not the earlier check, that uses it up.
    EXPECT_FALSE(service->acceptsCallback(state));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(keychain().loadString(KeychainValueKey::token));
    EXPECT_EQ(checking->storedAtTokenRequest.size(), 1u);
    EXPECT_EQ(storedAttempt(), kNone);
}

using TokenExchange = SigninHarness;

TEST_F(TokenExchange, AVerifierWithPlusSlashAndEqualsIsSentEncodedAndSignsIn) {
    // Drawn until its Base64 holds "+" and "/" ("=" it always ends with).
    std::string verifier;
    // The empty string lacks both characters, so at least one draw is made. A draw may lack either
    // one, hence the loop.
    while (verifier.find('+') == std::string::npos || verifier.find('/') == std::string::npos) {
        const CXSecretBytes bytes = CXIdentityCrypto::randomBytes(64);
        // Each draw overwrites the one before, so the service later builds its verifier from the
        // very bytes whose text passed the loop.
        m_crypto->verifierBytes.emplace(bytes.bytes().begin(), bytes.bytes().end());
        verifier = CXIdentityCrypto::base64Encode(bytes.bytes(), CXBase64Variant::standard);
    }
    ASSERT_EQ(verifier.substr(86), "==");
    const auto service = makeLoginService();
    const auto page = std::get<QUrl>(openPage(*service));
    const QString exchange = completeAttempt(page);
    // The same request with the verifier as written: the service reads "+" as a space.
    QString written = QString::fromStdString(verifier);
    // Only "/" and "=" are escaped; "+" is left as it is on purpose.
    written.replace(QLatin1Char('/'), QLatin1String("%2F")).replace(QLatin1Char('='), "%3D");
    const auto literal =
        apitest::emulatorCall("GET", "/v1/users/oauth/token?attempt=" + queryItem(page, "attempt") +
                                         "&verifier=" + written + "&exchange_token=" + exchange);
    // The failed call does not spend the exchange token, as the service's own request succeeds
    // with it just below.
    EXPECT_EQ(literal.status, 400);
    EXPECT_EQ(literal.body["errors"]["code"], 1102);

    EXPECT_EQ(fetchToken(*service, exchange), std::nullopt);
    const auto token = keychain().loadString(KeychainValueKey::token);
    ASSERT_TRUE(token);
    EXPECT_TRUE(keychain().loadString(KeychainValueKey::renewToken));
    EXPECT_EQ(apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, *token).status, 200);
    const auto user =
        nlohmann::json::parse(settings().get(defaultsKeys::currentUserData)->toStdString());
    EXPECT_EQ(user["id"], m_account.userId);
    EXPECT_EQ(m_readyChecks, 2);
    EXPECT_EQ(m_users->refreshes, 1);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].action, EventAction::loginSuccess);
    EXPECT_EQ(m_events[0].category, EventCategory::userOnboarding);
    for (const std::string& line : m_log.lines()) {
        EXPECT_EQ(line.find(verifier), std::string::npos) << line;
        EXPECT_EQ(line.find(exchange.toStdString()), std::string::npos) << line;
        EXPECT_EQ(line.find(token->toStdString()), std::string::npos) << line;
    }
}

TEST_F(TokenExchange, TheEventIsTrackedEvenWhenTheFinalRefreshFails) {
    // The user refresh comes after the tokens were obtained, so its error reaches the caller
    // although the event is already recorded. ActionType::signup selects registerSuccess where a
    // login gives loginSuccess.
    m_users->failure = CommonError::failedToUpdateUser();
    const auto service = makeLoginService();
    const QString exchange = completeAttempt(std::get<QUrl>(openPage(*service, true)));
    EXPECT_EQ(fetchToken(*service, exchange, LoginService::ActionType::signup),
              CommonError::failedToUpdateUser());
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].action, EventAction::registerSuccess);
}

TEST_F(TokenExchange, ARefusedExchangeStoresNoToken) {
    const auto service = makeLoginService();
    ASSERT_TRUE(std::holds_alternative<QUrl>(openPage(*service)));
    const auto failure = fetchToken(*service, QStringLiteral("not-the-token"));
    ASSERT_TRUE(failure);
    // The service's own code is passed through to the caller, not replaced by a general error.
    EXPECT_EQ(failure->backendErrorCode(), 1103);
    EXPECT_FALSE(keychain().loadString(KeychainValueKey::token));
    EXPECT_TRUE(m_events.empty());
    // The attempt stays for the genuine callback.
    EXPECT_EQ(storedAttempt(), kAll);
}

TEST_F(TokenExchange, AnAnswerMissingAKeyStoresNothingAndEndsWithUserNotFound) {
    const auto service = makeLoginService();
    nlohmann::json answer{{"user_id", 1},
                          {"token", "t"},
                          {"renew_token", "r"},
                          {"expires_at", "e"},
                          {"renew_expires_at", "e"},
                          {"created_at", "c"},
                          {"updated_at", "u"}};
    for (const char* key : {"token", "renew_token", "created_at"}) {
        SCOPED_TRACE(key);
        // A fresh copy each turn, so exactly one key is absent at a time.
        nlohmann::json missing = answer;
        missing.erase(key);
        const QByteArray data = QByteArray::fromStdString(missing.dump());
        EXPECT_FALSE(service->decodeAndSetTokenData(data));
        std::optional<std::optional<CommonError>> result;
        // The completion runs before this call returns, so the result is checked without running
        // the main loop.
        service->tokenCreationSuccessful(data, [&](const auto& failure) { result = failure; });
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, CommonError::userNotFound());
    }
    EXPECT_FALSE(keychain().loadString(KeychainValueKey::token));
    // Three keys, each decoded twice, once directly and once through tokenCreationSuccessful(),
    // make 6 lines.
    EXPECT_EQ(m_log.count("Error: trying to decode Token"), 6u);
    EXPECT_EQ(m_readyChecks, 0);
}

}  // namespace
}  // namespace signintest
