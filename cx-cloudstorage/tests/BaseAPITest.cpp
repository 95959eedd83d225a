#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cxnet/CxNetException.h"
#include "cxnet/Request.h"
#include "cxnet/client/BaseAPI.h"
#include "support/Emulator.h"
#include "support/LogCapture.h"

using namespace cxnet;
using namespace cxnet::http;
using cxnet::client::BaseAPI;
using cxnet::client::payload;
using cxtest::emu;
using cxtest::Emulator;
using cxtest::uniquePath;
using ::testing::ElementsAre;
using Headers = std::vector<std::pair<std::string, std::string>>;

namespace {

const AuthData kAuth{AuthType::Bearer, "tok-123"};

BaseAPI makeClient(std::optional<AuthData> auth = kAuth) {
    return BaseAPI(emu().url(), std::move(auth), emu().settings());
}

payload get(std::string uri, bool auth = true) {
    return payload{auth, RequestType::Get, std::move(uri), std::string{}};
}

Headers sent(const Response& response) {
    return cxtest::echoedHeaders(cxtest::bodyJson(response));
}

std::uint32_t errorTypeOf(const BaseAPI& api, const payload& p, const Response& r) {
    try {
        api.handleResponse(p, r);
        return 0;
    } catch (const CxNetException& e) {
        return e.errorType();
    }
}

}  // namespace

TEST(BaseAPI, HeaderSetAndOrder) {
    const auto path = uniquePath("test/echo");
    const auto response = makeClient().sendRequest(get(path), {"X-Request-Id: 7"});
    ASSERT_EQ(response.responseCode, 200);
    // Base URL ends in "/", URI starts with one: joined with a single slash.
    EXPECT_EQ(cxtest::bodyJson(response)["path"], path);
    EXPECT_EQ(sent(response), (Headers{{"Host", "127.0.0.1:" + std::to_string(emu().port())},
                                       {"Accept", "*/*"},
                                       {"X-Request-Id", "7"},
                                       {"Content-Type", "application/json"},
                                       {"Authorization", "Bearer token:tok-123"}}));
}

TEST(BaseAPI, NoAuthorizationUnlessAsked) {
    const auto response = makeClient().sendRequest(get(uniquePath("test/echo"), false));
    EXPECT_EQ(sent(response), (Headers{{"Host", "127.0.0.1:" + std::to_string(emu().port())},
                                       {"Accept", "*/*"},
                                       {"Content-Type", "application/json"}}));
}

TEST(BaseAPI, AuthRequestedWithoutAuthSendsNothing) {
    const auto path = uniquePath("test/echo");
    try {
        makeClient(std::nullopt).sendRequest(get(path));
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 502001u);
        EXPECT_THAT(e.what(), ::testing::EndsWith("Auth requested, but auth token not set."));
    }
    EXPECT_TRUE(emu().requests(path).empty());
}

TEST(BaseAPI, EmptyTokenRejectedAtConstructionAcceptedBySetAuth) {
    try {
        BaseAPI api(emu().url(), AuthData{AuthType::Bearer, ""});
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorType(), CxNetException::AuthNotSet);
        EXPECT_THAT(e.what(), ::testing::EndsWith("Empty Auth token is not valid."));
    }
    auto api = makeClient();
    api.setAuth(AuthData{AuthType::Bearer, ""});
    const auto headers = sent(api.sendRequest(get(uniquePath("test/echo"))));
    for (const auto& [name, value] : headers) {
        EXPECT_NE(name, "Authorization");
    }
}

TEST(BaseAPI, TokenFromTheTableIsAccepted) {
    const std::string token = "t-" + uniquePath("x").substr(3);
    emu().addToken(token, "user-42");
    auto api = makeClient(AuthData{AuthType::Bearer, token});
    const auto p = get("/test/whoami");
    const auto response = api.sendRequest(p);
    api.handleResponse(p, response);
    EXPECT_EQ(cxtest::bodyJson(response)["user_id"], "user-42");

    api.setAuth(AuthData{AuthType::Bearer, "unknown"});
    EXPECT_EQ(errorTypeOf(api, p, api.sendRequest(p)), CxNetException::Unauthorized);
}

TEST(BaseAPI, StreamBodyGoesAsOctetStream) {
    std::istringstream in("raw bytes");
    const auto path = uniquePath("test/echo");
    const auto response = makeClient().sendRequest(
        payload{false, RequestType::Post, path, std::ref<std::istream>(in)});
    const auto echo = cxtest::bodyJson(response);
    EXPECT_EQ(echo["body"], "raw bytes");
    EXPECT_THAT(cxtest::echoedHeaders(echo),
                ::testing::Contains(std::pair<std::string, std::string>{
                    "Content-Type", "application/octet-stream"}));
}

TEST(BaseAPI, InvalidJoinedUrlRaisesAtTheCall) {
    BaseAPI api("https://h", kAuth, emu().settings());
    EXPECT_THROW(api.sendRequestAsync(get("/a b"), {}, nullptr, 0, false, std::launch::deferred),
                 CxNetException);
    EXPECT_THROW(api.sendRequest(get("/a b")), CxNetException);
}

TEST(BaseAPI, AsyncSendsOnBothPolicies) {
    const auto api = makeClient();
    for (const auto policy : {std::launch::async, std::launch::deferred}) {
        auto future = api.sendRequestAsync(
            payload{true, RequestType::Put, uniquePath("test/echo"), std::string("{}")}, {},
            nullptr, 0, false, policy);
        const auto echo = cxtest::bodyJson(future.get());
        EXPECT_EQ(echo["method"], "PUT");
        EXPECT_EQ(echo["body"], "{}");
    }
}

TEST(Request, HoldsOnlyOneKind) {
    const Request chunks(std::vector<ChunkUploadRequestData>{}, nullptr, 0, false,
                         emu().settings());
    const auto response = chunks.sendRequest(std::string("x"));
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_FALSE(response.curlCode);
    EXPECT_FALSE(response.body);
    const Request single(RequestInfo(RequestType::Get, emu().urlOf("/test/echo")), nullptr, 0,
                         false, emu().settings());
    const auto multi = single.multiUploadRequest();
    EXPECT_FALSE(multi.multiCode);
    EXPECT_TRUE(multi.responses.empty());
}

struct StatusCase {
    std::string path;
    std::uint32_t errorType;  // 0: success
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.path;
}

class ErrorMapping : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ErrorMapping, OverRealTransfers) {
    const auto api = makeClient();
    const auto p = get(GetParam().path);
    const auto response = api.sendRequest(p);
    EXPECT_EQ(errorTypeOf(api, p, response), GetParam().errorType);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ErrorMapping,
    ::testing::Values(StatusCase{"/test/status/200", 0}, StatusCase{"/test/status/204", 0},
                      StatusCase{"/test/status/302", CxNetException::InvalidResponseCode},
                      StatusCase{"/test/status/400", CxNetException::BadRequest},
                      StatusCase{"/test/status/401", CxNetException::Unauthorized},
                      StatusCase{"/test/status/403", CxNetException::Forbidden},
                      StatusCase{"/test/status/404", CxNetException::NotFound},
                      StatusCase{"/test/status/408", CxNetException::RequestTimeout},
                      StatusCase{"/test/status/409", CxNetException::Conflict},
                      StatusCase{"/test/status/418", CxNetException::InvalidResponseCode},
                      StatusCase{"/test/status/429", CxNetException::TooManyRequests},
                      StatusCase{"/test/status/500", CxNetException::InternalServerError},
                      StatusCase{"/test/status/501", CxNetException::NotImplemented},
                      StatusCase{"/test/status/502", CxNetException::BadGateway},
                      StatusCase{"/test/status/503", CxNetException::ServiceUnavailable},
                      StatusCase{"/test/status/504", CxNetException::InvalidResponseCode},
                      StatusCase{"/test/drop", CxNetException::InvalidResponseCode},
                      StatusCase{"/test/drop?phase=mid_body",
                                 CxNetException::InvalidResponseCode}));

TEST(HandleResponse, OnlyFinished2xxPasses) {
    const auto api = makeClient();
    const auto p = get("/v1/x");
    const auto response = [](std::uint16_t code, std::optional<std::uint64_t> curl) {
        Response r;
        r.responseCode = code;
        r.curlCode = curl;
        return r;
    };
    EXPECT_EQ(errorTypeOf(api, p, response(200, 0)), 0u);
    EXPECT_EQ(errorTypeOf(api, p, response(299, std::nullopt)), 0u);
    EXPECT_EQ(errorTypeOf(api, p, response(302, 0)), CxNetException::InvalidResponseCode);
    EXPECT_EQ(errorTypeOf(api, p, response(100, 0)), CxNetException::InvalidResponseCode);
    EXPECT_EQ(errorTypeOf(api, p, response(0, std::nullopt)), CxNetException::InvalidResponseCode);
    EXPECT_EQ(errorTypeOf(api, p, response(200, 28)), CxNetException::InvalidResponseCode);
    EXPECT_EQ(errorTypeOf(api, p, response(404, 18)), CxNetException::NotFound);
}

TEST(HandleResponse, MessageNamesMethodTargetCodesAndBody) {
    const auto api = makeClient();
    Response r;
    r.responseCode = 404;
    r.curlCode = 0;
    r.body = R"({"error":"Not Found"})";
    try {
        api.handleResponse(get("/v1/quotas/self"), r);
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorCode(), 504404u);
        EXPECT_STREQ(
            e.what(),
            "Error 05-04404: Failed to send GET request to: /v1/quotas/self. Curl code: 0 "
            "Response code: 404. Error message: 21 bytes, begins with: {\"*****\":\"*** **");
    }
    // A pre-signed URL is named without its query, where the signature is.
    try {
        api.handleResponse(RequestInfo(RequestType::Put, "https://s.example/b/o?X-Sig=SECRET"),
                           Response{});
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("PUT request to: https://s.example/b/o. Curl"));
        EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("SECRET")));
    }
}

TEST(TransferSettings, CaBundleFromTheEnvironment) {
    ::setenv(TransferSettings::kCaBundleVariable, "/etc/cofferix/ca.pem", 1);
    EXPECT_EQ(TransferSettings::fromEnvironment().caBundle, "/etc/cofferix/ca.pem");
    ::setenv(TransferSettings::kCaBundleVariable, "", 1);
    EXPECT_FALSE(TransferSettings::fromEnvironment().caBundle);
    ::unsetenv(TransferSettings::kCaBundleVariable);
    EXPECT_FALSE(TransferSettings::fromEnvironment().caBundle);
    // The variable alone makes a client trust the emulator.
    ::setenv(TransferSettings::kCaBundleVariable, emu().ca().c_str(), 1);
    BaseAPI api(emu().url(), kAuth);
    ::unsetenv(TransferSettings::kCaBundleVariable);
    const auto p = get(uniquePath("test/echo"));
    EXPECT_NO_THROW(api.handleResponse(p, api.sendRequest(p)));
}

// A proxy that echoes the request headers puts the session token into its error body.
TEST(BaseAPIErrors, AnEchoedTokenReachesNeitherTheErrorNorTheLog) {
    cxtest::LogCapture log({"cxexception", "cxnet"});
    const auto api = makeClient();
    Response r;
    r.responseCode = 502;
    r.curlCode = 0;
    r.body = "GET /v1/quotas/self\r\nAuthorization: Bearer token:SECRETTOKEN42\r\n";
    try {
        api.handleResponse(get("/v1/quotas/self"), r);
        FAIL();
    } catch (const CxNetException& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRETTOKEN42"), std::string::npos) << e.what();
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("Response code: 502"), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRETTOKEN42"), std::string::npos) << text;
}
