/*
 * Checks how a TestRequest becomes an HTTP request, mostly by sending it to the emulator's echo
 * endpoint and comparing what arrived. Table rows change a fresh request through their `shape`
 * function and state the expected outcome. For requests that must not leave the process, the error
 * kind is checked first and then the emulator's log, by path. Unique paths, a log mark and the
 * account id keep entries of cases running alongside out of the comparison.
 */
#include <QUrl>

#include "ApiHarness.h"
#include "api/ApiRequests.h"
#include "storage/keychain/KeychainStringStore.h"

namespace apitest {
namespace {

using namespace cofferix;

// What the emulator's echo endpoint received.
struct Echo {
    std::string method;
    std::string query;
    std::map<std::string, std::string> headers;  // names in lower case
    // Empty when the body had no bytes, so a missing body and a body of zero length look the same.
    std::optional<std::string> body;
};

class RequestBuildingTest : public ApiHarness {
protected:
    // Sends the request and turns the emulator's JSON report into an Echo. A failed request
    // records a test failure and returns an empty Echo, so a table goes on with its next row.
    Echo echo(const std::shared_ptr<TestRequest>& request) {
        const auto result = run(request);
        const auto* body = std::get_if<QByteArray>(&result);
        // The streamed text is evaluated only when the expectation fails. On success the result
        // holds no CommonError, and std::get would throw.
        EXPECT_TRUE(body) << std::get<CommonError>(result).what();
        if (!body) {
            return {};
        }
        const auto json = nlohmann::json::parse(body->toStdString());
        Echo echo{json["method"], json["query"], {}, std::nullopt};
        for (const auto& pair : json["headers"]) {
            // Header names are compared without regard to case in HTTP, so lower case gives the
            // tests one spelling to look up. If a name came twice, the later value would stay.
            echo.headers[QString::fromStdString(pair[0]).toLower().toStdString()] = pair[1];
        }
        if (json["body_size"].get<int>() > 0) {
            echo.body = json["body"].get<std::string>();
        }
        return echo;
    }
};

TEST_F(RequestBuildingTest, HeadersAndPlacementOfParameters) {
    struct Row {
        const char* name;
        std::function<void(TestRequest&)> shape;
        std::string method;
        std::string query;
        std::optional<std::string> body;
        bool authorization;
    };
    // As a query, the space becomes %20 and the plus sign %2B, since a bare plus is often read as
    // a space. "x y+z" thus arrives as x%20y%2Bz.
    const nlohmann::json params{{"a", "x y+z"}, {"n", 5}};
    const Row rows[] = {
        {"GET: query, no body", [&](TestRequest& r) { r.paramsValue = params; }, "GET",
         "a=x%20y%2Bz&n=5", std::nullopt, true},
        {"GET arrays, objects, Booleans",
         [](TestRequest& r) {
             // nlohmann::json keeps object keys sorted, so f comes before k and on before sub,
             // whatever the order here. Array elements repeat the key with empty brackets, and %5B
             // and %5D are the encoded brackets.
             r.paramsValue = nlohmann::json{{"k", {"v", "w"}}, {"f", {{"sub", "s"}, {"on", true}}}};
         },
         "GET", "f%5Bon%5D=true&f%5Bsub%5D=s&k%5B%5D=v&k%5B%5D=w", std::nullopt, true},
        {"DELETE: JSON body",
         [&](TestRequest& r) {
             r.methodValue = RequestMethod::delete_;
             r.paramsValue = params;
         },
         "DELETE", "", params.dump(), true},
        {"PUT: items win over params",
         [&](TestRequest& r) {
             r.methodValue = RequestMethod::put;
             // These params are set only to be ignored: they may appear neither in the body nor in
             // the query.
             r.paramsValue = params;
             r.items = nlohmann::json::array({{{"i", 1}}});
         },
         "PUT", "", R"([{"i":1}])", true},
        {"GET with items: array body",
         [](TestRequest& r) {
             r.items = nlohmann::json::array({{{"i", 1}}});
         },
         "GET", "", R"([{"i":1}])", true},
        {"no auth header asked", [](TestRequest& r) { r.authHeader = false; }, "GET", "",
         std::nullopt, false},
        {"another host: no token",
         [](TestRequest& r) {
             // The emulator answers under this name as well, so the echo can show that the token
             // stays away from a host other than the configured one, though authHeader is left
             // untouched.
             r.hostValue = QString(emulator().origin).replace("127.0.0.1", "localhost");
         },
         "GET", "", std::nullopt, false},
    };
    // Paths of this case only: other cases echo beside it.
    std::vector<std::string> paths;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto request = std::make_shared<TestRequest>();
        request->pathValue = uniqueEchoPath();
        paths.push_back(request->pathValue);
        row.shape(*request);
        Echo got = echo(request);
        EXPECT_EQ(got.method, row.method);
        EXPECT_EQ(got.query, row.query);
        EXPECT_EQ(got.body, row.body);
        EXPECT_EQ(got.headers["content-type"], "application/json;charset=utf-8");
        EXPECT_EQ(got.headers["user-agent"], "VexoApp Linux (regular/1.0) Linux/6.1.0");
        // Count before indexing: operator[] on the map would insert an empty authorization entry
        // and make the header look present.
        EXPECT_EQ(got.headers.count("authorization"), row.authorization ? 1u : 0u);
        if (row.authorization) {
            EXPECT_EQ(got.headers["authorization"],
                      "Bearer token:" + m_account.token.toStdString());
        }
    }
}

TEST_F(RequestBuildingTest, SigningHeadersAndAnOwnHeaderSet) {
    auto signed_ = std::make_shared<TestRequest>();
    signed_->timestamp = QStringLiteral("1700000000000");
    signed_->signature = QStringLiteral("c2ln");
    Echo got = echo(signed_);
    EXPECT_EQ(got.headers["x-authorization-timestamp"], "1700000000000");
    EXPECT_EQ(got.headers["x-authorization-action-signature"], "c2ln");

    auto own = std::make_shared<TestRequest>();
    // An own header set replaces the default one instead of adding to it, so the authorization and
    // content type headers must both be gone.
    own->headersValue = RequestHeaders{{QStringLiteral("Api-Key"), QStringLiteral("k")}};
    got = echo(own);
    EXPECT_EQ(got.headers["api-key"], "k");
    EXPECT_EQ(got.headers.count("authorization") + got.headers.count("content-type"), 0u);
}

TEST_F(RequestBuildingTest, TheTokenIsReadAtEveryConversion) {
    auto request = std::make_shared<TestRequest>();
    request->pathValue = "/test/whoami";
    EXPECT_TRUE(std::holds_alternative<QByteArray>(run(request)));
    // The request object stays the same and only the stored token changes. A 401 on the second run
    // shows that the token was not kept from the first.
    store().saveString(KeychainValueKey::token, QStringLiteral("another"));
    // With renewal allowed, the 401 could lead to a fresh token instead of being returned as the
    // result.
    const auto result = run(request, RequestOptions{.renewal = false});
    ASSERT_TRUE(std::holds_alternative<CommonError>(result));
    EXPECT_EQ(std::get<CommonError>(result).responseStatus(), 401);
}

TEST_F(RequestBuildingTest, MalformedRequestsAreNeverSent) {
    const auto before = lastLoggedId();
    struct Row {
        const char* name;
        std::function<void(TestRequest&)> shape;
        CommonError::Case expected;
    };
    // A slash, question mark or hash inside a segment would change the structure of the URL, so
    // such a segment is refused rather than encoded. Compare the space and percent sign in
    // DataSegmentsArePercentEncoded.
    const Row rows[] = {
        {"segment with slash", [](TestRequest& r) { r.segments = {"a/b"}; },
         CommonError::Case::apiUrlMalformed},
        {"segment with query", [](TestRequest& r) { r.segments = {"a?b"}; },
         CommonError::Case::apiUrlMalformed},
        {"segment with fragment", [](TestRequest& r) { r.segments = {"a#b"}; },
         CommonError::Case::apiUrlMalformed},
        {"no host", [](TestRequest& r) { r.hostValue = QString(); },
         CommonError::Case::apiUrlMalformed},
        {"text that is not UTF-8",
         [](TestRequest& r) {
             r.methodValue = RequestMethod::post;
             // The bytes FF and FE occur nowhere in valid UTF-8, and nlohmann's dump throws on
             // such text by default.
             r.paramsValue = nlohmann::json{{"a", std::string("\xff\xfe")}};
         },
         CommonError::Case::jsonParsingFailed},
    };
    // Paths of this case only: other cases echo beside it.
    std::vector<std::string> paths;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto request = std::make_shared<TestRequest>();
        request->pathValue = uniqueEchoPath();
        paths.push_back(request->pathValue);
        row.shape(*request);
        const auto result = run(request);
        ASSERT_TRUE(std::holds_alternative<CommonError>(result));
        EXPECT_EQ(std::get<CommonError>(result).kind(), row.expected);
    }
    // The right error alone would not prove that nothing was sent, so the log is searched for the
    // path of each row.
    for (const std::string& path : paths) {
        EXPECT_TRUE(loggedRequests(QString::fromStdString(path), before).empty()) << path;
    }
}

TEST_F(RequestBuildingTest, DataSegmentsArePercentEncoded) {
    auto request = std::make_shared<TestRequest>();
    // The segments are appended straight to the path, so it has to bring its own slash. "a b%" and
    // "c" then give a%20b%25/c, with a slash put between them.
    request->pathValue = uniqueEchoPath() + "/";
    request->segments = {"a b%", "c"};
    const auto result = run(request);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    const auto json = nlohmann::json::parse(std::get<QByteArray>(result).toStdString());
    EXPECT_EQ(json["path"], request->pathValue + "a%20b%25/c");
}

TEST_F(RequestBuildingTest, RenewWithoutStoredTokenSendsTheEmptyText) {
    const auto request = ApiRequestBuilderToken::renewal(std::nullopt);
    const auto before = lastLoggedId();
    // The result is ignored because only the body that was sent counts. Renewal is off so that a
    // refusal does not start another renewal call.
    run(request, RequestOptions{.renewal = false});
    std::vector<std::string> bodies;  // of this account: other cases renew at the same time
    for (const auto& call : loggedRequests(QString::fromLatin1(kRenewTokenPath), before)) {
        // The log holds the user id as text, hence the conversion.
        if (call["user_id"] == std::to_string(m_account.userId)) {
            bodies.push_back(call["body"]);
        }
    }
    // Comparing the whole list also fails when this account sent no renewal or more than one.
    EXPECT_EQ(bodies, std::vector<std::string>{R"({"renew_token":""})"});
}

}  // namespace
}  // namespace apitest
