/*
 * Drives failing requests through the client and checks what the caller, the log, the token
 * renewal and the session listener each see. Faults are planted in the emulator first, usually on
 * a path unique to the request, and then the request runs. A 401 leads to one renewal and one
 * repeat; the tables cover the ways either step can fail. Later tests cover concurrent 401s, the
 * session check and decoding errors.
 */
#include "ApiHarness.h"
#include "api/ApiErrors.h"
#include "api/ApiRequests.h"
#include "api/RecordNames.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace apitest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

class ErrorHandlingTest : public ApiHarness {
public:
    // The unique path lets a fault rule or a search of the request log single out this one
    // request.
    std::shared_ptr<TestRequest> echoRequest() {
        auto request = std::make_shared<TestRequest>();
        request->pathValue = uniqueEchoPath();
        return request;
    }
    // Records a failure when the request unexpectedly succeeded, yet still returns an error, so
    // the caller's other checks can run without a bad variant access.
    CommonError failure(const RequestResult& result) {
        EXPECT_TRUE(std::holds_alternative<CommonError>(result));
        return std::holds_alternative<CommonError>(result) ? std::get<CommonError>(result)
                                                           : CommonError::unknown();
    }
    // Renew requests of this account (other cases run at the same time).
    std::size_t ourRenewRequestsSince(std::int64_t since) {
        std::size_t count = 0;
        // The renew path is shared by all accounts, so the calls are filtered by user id, which
        // the log holds as text.
        for (const auto& call : loggedRequests(QString::fromLatin1(kRenewTokenPath), since)) {
            count += call["user_id"] == std::to_string(m_account.userId) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ErrorHandlingTest, A401WithAGoodRetryGivesTheRetriedBody) {
    auto request = echoRequest();
    // The rule applies to attempt 1 only, so the repeat gets through. It is not tied to a user
    // because the path is already unique.
    addFault({{"path", request->pathValue},
              {"status", 401},
              {"error_code", 1234},
              {"message", "expired"},
              {"attempts", {1}}},
             false);
    const auto result = run(request);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    EXPECT_NE(std::get<QByteArray>(result).indexOf("\"method\":\"GET\""), -1);
    EXPECT_EQ(m_renewal->renewals(), 1);
    // The 401 is logged with the service's message and the path, and only once although the
    // request went out twice.
    EXPECT_EQ(m_log.count("Got api error: expired Endpoint: " + request->pathValue), 1u);
    // The repeat carries the renewed token.
    EXPECT_EQ(store().loadString(KeychainValueKey::token) == m_account.token, false);
}

TEST_F(ErrorHandlingTest, BranchTable) {
    // One failing request and its expected outcome. An empty status or backendCode means the error
    // must carry none. The last two numbers are what this row adds to the running totals, not the
    // totals themselves.
    struct Row {
        const char* name;
        std::function<ApiRequest(ErrorHandlingTest&)> setUp;
        std::optional<int> status;
        std::optional<int> backendCode;
        CommonError::Case kind;
        std::string logLine;
        int renewals;
        int notifications;
    };
    // Builds a setup step that plants each rule on the path of a new request. With attempts {1}
    // and {2} in two rules, the first call and its repeat can fail differently; a rule without
    // attempts hits both.
    const auto faulted = [](std::vector<nlohmann::json> rules) {
        return [rules](ErrorHandlingTest& t) -> ApiRequest {
            auto request = t.echoRequest();
            for (auto rule : rules) {
                rule["path"] = request->pathValue;
                t.addFault(rule, false);
            }
            return request;
        };
    };
    const Row rows[] = {
        {"renewal fails: M of the 401",
         [](ErrorHandlingTest& t) -> ApiRequest {
             // The renew token is expired before the request runs, so the 401 does start a
             // renewal, and it is the renewal that fails.
             emulatorCall("POST", "/_emulator/accounts/renew-tokens/expire",
                          nlohmann::json{{"renew_token", t.m_account.renewToken.toStdString()}});
             auto request = t.echoRequest();
             t.addFault({{"path", request->pathValue}, {"status", 401}}, false);
             return request;
         },
         // 1004 on the renewal: the renew token is gone, so the session ends too.
         401, std::nullopt, CommonError::Case::custom, "Renew token not found. Logging out.", 1, 1},
        {"retry answers 500: M",
         faulted(
             {Json{{"status", 401}, {"attempts", {1}}}, Json{{"status", 500}, {"attempts", {2}}}}),
         401, std::nullopt, CommonError::Case::custom, "Error code: 500", 1, 0},
        {"retry answers 401: one renewal, M", faulted({Json{{"status", 401}}}), 401, std::nullopt,
         CommonError::Case::custom, "Error code: 401", 1, 0},
        {"2018 on another path", faulted({Json{{"status", 400}, {"error_code", 2018}}}), 400, 2018,
         CommonError::Case::custom, "Error code: 2018", 0, 0},
        {"errors as a list",
         faulted({Json{{"status", 500}, {"body", R"({"errors":[{"code":1}]})"}}}), 500,
         std::nullopt, CommonError::Case::custom, "Error: trying to decode ApiErrors", 0, 0},
        {"empty 404 body", faulted({Json{{"status", 404}, {"body", ""}}}), 404, std::nullopt,
         CommonError::Case::custom, "Error: trying to decode ApiErrors", 0, 0},
        {"unreachable",
         [](ErrorHandlingTest& t) -> ApiRequest {
             auto request = t.echoRequest();
             // The .invalid domain is reserved and never resolves, so the request fails without
             // any HTTP status.
             request->hostValue = QStringLiteral("https://host.invalid");
             return request;
         },
         std::nullopt, std::nullopt, CommonError::Case::offline, "Error code: 0", 0, 0},
        {"renew path with 2018",
         [](ErrorHandlingTest&) { return ApiRequestBuilderToken::renewal(QStringLiteral("gone")); },
         400, 2018, CommonError::Case::custom, "Renew token not found. Logging out.", 0, 1},
        {"renew path with 401",
         [](ErrorHandlingTest& t) {
             // This path is shared with other cases, so the rule keeps its default limit to the
             // current account. The renewal request is run directly, which is why the row expects
             // no call to the renewal delegate.
             t.addFault({{"path", kRenewTokenPath}, {"status", 401}});
             return ApiRequestBuilderToken::renewal(t.m_account.renewToken);
         },
         401, std::nullopt, CommonError::Case::custom, "Renew token not found. Logging out.", 0, 1},
        {"401 without delegate",
         [](ErrorHandlingTest& t) -> ApiRequest {
             // Only this row goes without a delegate; the loop sets it again before the next one.
             t.m_handler->setTokenRenewalDelegate(nullptr);
             auto request = t.echoRequest();
             t.addFault({{"path", request->pathValue}, {"status", 401}}, false);
             return request;
         },
         401, std::nullopt, CommonError::Case::custom, "Error code: 401", 0, 0},
        {"renewal without a value",
         [](ErrorHandlingTest& t) -> ApiRequest {
             // This replaces m_renewal for the row, so the counter of m_renewal must not move.
             t.m_handler->setTokenRenewalDelegate(std::make_shared<EmptyRenewal>());
             auto request = t.echoRequest();
             t.addFault({{"path", request->pathValue}, {"status", 401}}, false);
             return request;
         },
         401, std::nullopt, CommonError::Case::custom, "Got api error: ", 0, 0},
    };
    // The renewal double and the listener live for the whole test and their counters never
    // restart, so the expected numbers are summed from row to row.
    int renewals = 0;
    int notifications = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what an earlier row may have done to the delegate; it has to come before the
        // row's own setup.
        m_handler->setTokenRenewalDelegate(m_renewal);
        SetUp();  // a fresh session per row
        // Several rows expect the same text, such as "Error code: 401", and the log keeps growing.
        // Comparing with the count from before the request shows that this row wrote the line
        // itself.
        const auto lines = m_log.count(row.logLine);
        const CommonError error = failure(run(row.setUp(*this)));
        EXPECT_EQ(error.kind(), row.kind);
        EXPECT_EQ(error.responseStatus(), row.status);
        EXPECT_EQ(error.backendErrorCode(), row.backendCode);
        EXPECT_GT(m_log.count(row.logLine), lines);
        renewals += row.renewals;
        notifications += row.notifications;
        EXPECT_EQ(m_renewal->renewals(), renewals);
        EXPECT_EQ(m_listener.calls(), notifications);
    }
}

TEST_F(ErrorHandlingTest, ThreeConcurrent401sShareOneRenewal) {
    // Marks the place in the emulator's log, so that only calls made from here on are counted.
    const auto before = lastLoggedId();
    std::vector<std::shared_ptr<TestRequest>> requests;
    for (int i = 0; i < 3; ++i) {
        requests.push_back(echoRequest());
        // Each request has its own path and is refused on its first attempt only.
        addFault({{"path", requests.back()->pathValue}, {"status", 401}, {"attempts", {1}}}, false);
    }
    int successes = 0;
    int calls = 0;
    // All three are started without waiting in between, so their 401s can meet while one renewal
    // is under way.
    for (const auto& request : requests) {
        m_service->executeRequest(request, nullptr, [&](RequestResult result) {
            ++calls;
            successes += std::holds_alternative<QByteArray>(result) ? 1 : 0;
        });
    }
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return calls == 3; }));
    // Gives a surplus completion time to arrive; if successful, it would raise the number of
    // successes above 3.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(m_renewal->renewals(), 1);
    // The line above counts calls to the double; this one confirms in the emulator's log that a
    // single renewal request reached the service.
    EXPECT_EQ(ourRenewRequestsSince(before), 1u);
    for (const auto& request : requests) {
        // One refused call and one repeat for each path, so six calls in all.
        EXPECT_EQ(loggedRequests(QString::fromStdString(request->pathValue), before).size(), 2u);
    }
}

TEST_F(ErrorHandlingTest, ARevokedTokenIsRenewedOnceAndTheRepeatIsAccepted) {
    const auto before = lastLoggedId();
    // The token is revoked at the emulator only. The key store still holds it, so the first call
    // goes out with a token that is no longer valid.
    emulatorCall("POST", "/_emulator/accounts/tokens/revoke",
                 nlohmann::json{{"token", m_account.token.toStdString()}});
    const auto result = run(std::make_shared<ApiRequestBuilderCurrentUser>());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    const auto user = nlohmann::json::parse(std::get<QByteArray>(result).toStdString());
    EXPECT_EQ(user["id"], m_account.userId);
    // The refused call carries a token the service no longer knows; the repeat is the account's.
    std::size_t accepted = 0;
    for (const auto& call : loggedRequests("/v2/users/current", before)) {
        // Counting calls by user id leaves out the refused one, so the expected number is 1 and
        // not 2.
        accepted += call["user_id"] == std::to_string(m_account.userId) ? 1 : 0;
    }
    EXPECT_EQ(accepted, 1u);
    EXPECT_EQ(m_renewal->renewals(), 1);
}

TEST_F(ErrorHandlingTest, CheckUserSession) {
    struct Row {
        const char* name;
        std::function<void(ErrorHandlingTest&)> setUp;
        bool expected;
    };
    // The rule is tied to the current account, because all cases share this path.
    const auto fault = [](nlohmann::json rule) {
        return [rule](ErrorHandlingTest& t) {
            // The captured rule is const inside the lambda, so the path is added to a copy.
            auto r = rule;
            r["path"] = "/v2/users/current";
            t.addFault(r);
        };
    };
    // The session counts as lost on a 404 or on a 401 that persists after renewal. A 500 says
    // nothing about the session, so it stays valid; a 401 limited to attempt 1 is cured by the
    // repeat.
    const Row rows[] = {
        {"404", fault({{"status", 404}}), false},
        {"401 the renewal does not cure", fault({{"status", 401}}), false},
        {"500", fault({{"status", 500}}), true},
        {"cured 401", fault({{"status", 401}, {"attempts", {1}}}), true},
        {"no fault", [](ErrorHandlingTest&) {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new account for each row also keeps the faults apart: an earlier row's rule names the
        // earlier user and no longer matches.
        SetUp();
        row.setUp(*this);
        // Empty until the answer comes, so a missing answer is not mistaken for false.
        std::optional<bool> valid;
        m_service->checkUserSession([&](bool v) { valid = v; });
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return valid.has_value(); }));
        EXPECT_EQ(*valid, row.expected);
    }
}

TEST_F(ErrorHandlingTest, ConnectionRefusedKeepsTheSession) {
    // A client over a closed port: not a refusal by the service.
    auto executor = std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(QString()), store(), QStringLiteral("ua"),
        QStringLiteral("https://127.0.0.1:1"));
    auto service = APIService::create(executor, m_handler);
    std::optional<bool> valid;
    service->checkUserSession([&](bool v) { valid = v; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return valid.has_value(); }));
    // Without an answer from the service the session is kept, so being offline does not sign the
    // user out.
    EXPECT_TRUE(*valid);
}

TEST_F(ErrorHandlingTest, DecodeLogsTheRecordNameOnlyWhenAsked) {
    // An array is not the expected object, so decoding fails; with the flag off, nothing may be
    // logged.
    EXPECT_FALSE(m_handler->decode<api::ContainersCount>("[]", false));
    EXPECT_EQ(m_log.count("Error: trying to decode"), 0u);
    EXPECT_FALSE(m_handler->decode<std::vector<api::StorageValue>>("{}", true));
    // The log names a vector as Array<...> around the record's name.
    EXPECT_EQ(m_log.count("Error: trying to decode Array<StorageValue>"), 1u);
    // Unknown members at both levels are ignored, while the code has to be a number: the text "7"
    // is refused below.
    const auto errors = m_handler->decode<ApiErrors>(
        R"({"errors":{"code":7,"message":"m","extra":1},"other":2})", true);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->error.code, 7);
    EXPECT_FALSE(m_handler->decode<ApiErrors>(R"({"errors":{"code":"7","message":"m"}})", true));
}

TEST_F(ErrorHandlingTest, DecodedRequestFailsWithTheReadersErrorBeforeTheHandler) {
    std::optional<rx::Error> error;
    // The echo request succeeds, but its body is not an ApiErrors record, so the failure arises
    // only in decoding.
    m_service->decodedRequest<ApiErrors>(echoRequest(), nullptr).subscribe({}, [&](rx::Error e) {
        error = e;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(rx::errorAs<api::DecodingError>(*error));
    // The handler logs this text for service errors; its absence shows that the decoding error
    // went straight to the subscriber.
    EXPECT_EQ(m_log.count("Got api error"), 0u);
}

}  // namespace
}  // namespace apitest
