#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <sstream>
#include <string>

#include "cxnet/Chunks.h"
#include "cxnet/curl/CurlWrapper.h"
#include "cxnet/curl/HandlePool.h"
#include "cxnet/curl/ListWrapper.h"
#include "support/Emulator.h"

namespace {

using cxnet::http::RequestInfo;
using cxnet::http::RequestType;
using cxnet::http::Response;
using cxnet::curl::CurlWrapper;
using cxnet::curl::HandlePool;
using cxtest::Emulator;
using cxtest::uniquePath;

const Emulator& emu() {
    return Emulator::instance();
}

long connectsOf(const CurlWrapper& wrapper) {
    long connects = -1;
    EXPECT_EQ(curl_easy_getinfo(wrapper.handle(), CURLINFO_NUM_CONNECTS, &connects), CURLE_OK);
    return connects;
}

Response upload(CurlWrapper& wrapper, const std::string& path, const std::string& body) {
    std::istringstream in(body);
    return wrapper.perform(RequestInfo(RequestType::Put, emu().urlOf(path), std::vector<std::string>{"Expect:"}), in,
                           nullptr, 0, false, emu().settings());
}

Response uploadChunk(CurlWrapper& wrapper, const std::string& path, const std::string& body) {
    cxnet::Chunk chunk{std::make_shared<std::istringstream>("xx" + body + "yy"), 2,
                       2 + body.size()};
    const RequestInfo info(RequestType::Put, emu().urlOf(path), std::vector<std::string>{"Expect:"});
    const cxnet::curl::ListWrapper headers(info.headers);
    std::ostringstream out;
    std::vector<std::string> responseHeaders;
    wrapper.prepareMultiPartRequest(info, chunk, headers, out, responseHeaders, 0, false,
                                    emu().settings());
    Response response;
    response.curlCode = static_cast<std::uint64_t>(wrapper.perform());
    response.responseCode = wrapper.responseCode();
    response.body = out.str();
    return response;
}

}  // namespace

TEST(ConnectionReuse, SecondRequestRidesTheFirstOnesConnection) {
    const std::string path = uniquePath("test/echo");
    {
        CurlWrapper first;
        ASSERT_EQ(upload(first, path, "one").responseCode, 200);
    }
    EXPECT_GE(HandlePool::idleCount(), 1u);
    CurlWrapper second;
    ASSERT_EQ(upload(second, path, "two").responseCode, 200);
    EXPECT_EQ(connectsOf(second), 0);  // no new connection, no new handshake
}

TEST(ConnectionReuse, IdleHandlesStayBounded) {
    std::vector<std::unique_ptr<CurlWrapper>> many;
    for (std::size_t i = 0; i < HandlePool::kMaxIdle + 4; ++i) {
        many.push_back(std::make_unique<CurlWrapper>());
    }
    many.clear();
    EXPECT_EQ(HandlePool::idleCount(), HandlePool::kMaxIdle);
}

namespace {

struct RewindCase {
    const char* name;
    Response (*send)(CurlWrapper&, const std::string&, const std::string&);
};

void PrintTo(const RewindCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedConnection : public ::testing::TestWithParam<RewindCase> {};

}  // namespace

// The server reads the second upload on the kept connection and closes it unanswered: the
// library resends on a new connection, which needs the body from its start again.
TEST_P(ClosedConnection, UploadIsResentWhole) {
    const std::string path = uniquePath("test/echo");
    const auto rule = emu().control(
        "/_emulator/faults",
        {{"method", "PUT"}, {"path", path}, {"attempts", {2}}, {"stall_seconds", 0}});
    {
        CurlWrapper first;
        ASSERT_EQ(GetParam().send(first, path, "first body").responseCode, 200);
    }
    CurlWrapper second;
    const Response response = GetParam().send(second, path, "second body");
    emu().controlDelete("/_emulator/faults/" + std::to_string(rule["id"].get<int>()));

    EXPECT_EQ(response.curlCode, 0u);
    ASSERT_EQ(response.responseCode, 200);
    EXPECT_EQ(cxtest::bodyJson(response)["body"], "second body");
    EXPECT_EQ(connectsOf(second), 1);  // the resend went over a fresh connection
}

INSTANTIATE_TEST_SUITE_P(Bodies, ClosedConnection,
                         ::testing::Values(RewindCase{"Stream", &upload},
                                           RewindCase{"Chunk", &uploadChunk}),
                         [](const auto& info) { return std::string(info.param.name); });
