/*
 * Checks that HTTP connections outlive the wrapper objects that opened them. Destroying a wrapper
 * leaves its handle in a shared idle pool, where a later wrapper can pick it up together with its
 * open connection. Reuse is observed from two sides: libcurl's count of new connections for a
 * transfer, and the connection numbers in the emulator's request log. The last test has the server
 * drop a reused connection, so that the body has to be rewound and sent again.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "cxnet/Chunks.h"
#include "cxnet/curl/CurlMultiWrapper.h"
#include "cxnet/curl/CurlWrapper.h"
#include "cxnet/curl/HandlePool.h"
#include "cxnet/curl/ListWrapper.h"
#include "support/Emulator.h"

namespace {

using cxnet::curl::CurlWrapper;
using cxnet::curl::HandlePool;
using cxnet::http::RequestInfo;
using cxnet::http::RequestType;
using cxnet::http::Response;
using cxtest::emu;
using cxtest::Emulator;
using cxtest::uniquePath;

// Asks libcurl how many new connections the handle's last transfer had to open; 0 means it reused
// one. Starting from -1 keeps a failed query from passing for reuse.
long connectsOf(const CurlWrapper& wrapper) {
    long connects = -1;
    EXPECT_EQ(curl_easy_getinfo(wrapper.handle(), CURLINFO_NUM_CONNECTS, &connects), CURLE_OK);
    return connects;
}

Response upload(CurlWrapper& wrapper, const std::string& path, const std::string& body) {
    std::istringstream in(body);
    // An Expect header with nothing after the colon tells libcurl to leave that header out, so the
    // upload does not wait for an interim reply.
    return wrapper.perform(RequestInfo(RequestType::Put, emu().urlOf(path), std::vector<std::string>{"Expect:"}), in,
                           nullptr, 0, false, emu().settings());
}

// Sends the body as a slice of a longer stream. For "first body", 10 bytes, the stream is "xxfirst
// bodyyy" and the slice runs from 2 to 12. A rewind to the start of the stream instead of the
// slice would put "xx" into the echoed body.
Response uploadChunk(CurlWrapper& wrapper, const std::string& path, const std::string& body) {
    cxnet::Chunk chunk{std::make_shared<std::istringstream>("xx" + body + "yy"), 2,
                       2 + body.size()};
    const RequestInfo info(RequestType::Put, emu().urlOf(path), std::vector<std::string>{"Expect:"});
    // libcurl keeps a pointer to the header list and does not copy it, so the list must live until
    // perform() has returned. The output stream and header vector are likewise handed over before
    // the transfer starts.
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

cxnet::http::MultiResponse uploadInParts(const std::string& path, int parts) {
    std::vector<cxnet::http::ChunkUploadRequestData> requests;
    // The parts share one stream of as many bytes as there are parts, and part i covers the single
    // byte from i to i + 1.
    const auto stream = std::make_shared<std::istringstream>(std::string(std::size_t(parts), 'x'));
    for (int i = 0; i < parts; ++i) {
        requests.push_back({cxnet::http::chunkUploadRequestInfo(emu().urlOf(path)),
                            cxnet::Chunk{stream, std::uint64_t(i), std::uint64_t(i) + 1}});
    }
    cxnet::curl::CurlMultiWrapper multi;
    return multi.perform(std::move(requests), nullptr, 0, false, emu().settings());
}

// The emulator's numbers of the connections that carried the requests to the path.
std::set<long> connectionsTo(const std::string& path) {
    std::set<long> numbers;
    for (const auto& entry : emu().requests(path)) {
        numbers.insert(entry.at("connection").get<long>());
    }
    return numbers;
}

}  // namespace

// A sync sends a chunked upload and single requests in turn, file after file: each kind keeps
// its connection from one file to the next.
TEST(ConnectionReuse, ChunkedUploadsAndSingleRequestsInTurnKeepTheirConnections) {
    // A path of its own keeps other tests' requests out of the counts below.
    const std::string path = uniquePath("test/echo");
    for (int round = 0; round < 3; ++round) {
        for (const auto& response : uploadInParts(path, 2).responses) {
            ASSERT_EQ(response.responseCode, 200);
        }
        CurlWrapper single;
        ASSERT_EQ(upload(single, path, "between").responseCode, 200);
    }
    // The first round's parts open one connection each, the first single request one more.
    EXPECT_EQ(emu().requests(path).size(), 3u * (2u + 1u));
    // An upper bound, because a part may ride a connection another part has already opened.
    // Without reuse the nine requests could need up to nine connections.
    EXPECT_LE(connectionsTo(path).size(), 2u + 1u);
}

TEST(ConnectionReuse, SecondRequestRidesTheFirstOnesConnection) {
    const std::string path = uniquePath("test/echo");
    {
        CurlWrapper first;
        ASSERT_EQ(upload(first, path, "one").responseCode, 200);
    }
    // The inner block has ended, so the first wrapper's handle is back in the pool. Earlier tests
    // in the same process may have left more, hence at least one.
    EXPECT_GE(HandlePool::idleCount(), 1u);
    CurlWrapper second;
    ASSERT_EQ(upload(second, path, "two").responseCode, 200);
    EXPECT_EQ(connectsOf(second), 0);  // no new connection, no new handshake
}

// The wrappers must exist at the same time, since one created after another's end could take over
// its handle. Releasing four more than the pool holds must leave it exactly full.
TEST(ConnectionReuse, IdleHandlesStayBounded) {
    std::vector<std::unique_ptr<CurlWrapper>> many;
    for (std::size_t i = 0; i < HandlePool::kMaxIdle + 4; ++i) {
        many.push_back(std::make_unique<CurlWrapper>());
    }
    many.clear();
    EXPECT_EQ(HandlePool::idleCount(), HandlePool::kMaxIdle);
}

namespace {

// Pairs a label with the way the body is supplied, so that both rewind paths go through the same
// test.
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
    // The rule applies to the second request for this path only: the first upload gets its answer
    // and leaves a live connection behind. Zero stall seconds means the server hangs up without a
    // delay.
    const auto rule = emu().control(
        "/_emulator/faults",
        {{"method", "PUT"}, {"path", path}, {"attempts", {2}}, {"stall_seconds", 0}});
    {
        CurlWrapper first;
        ASSERT_EQ(GetParam().send(first, path, "first body").responseCode, 200);
    }
    CurlWrapper second;
    const Response response = GetParam().send(second, path, "second body");
    // The rule is removed before the checks, because a failing ASSERT leaves the test at once and
    // would keep the rule in the emulator.
    emu().controlDelete("/_emulator/faults/" + std::to_string(rule["id"].get<int>()));

    EXPECT_EQ(response.curlCode, 0u);
    ASSERT_EQ(response.responseCode, 200);
    // The echo shows what the server read on the resend. A body that was not rewound would arrive
    // empty or cut short.
    EXPECT_EQ(cxtest::bodyJson(response)["body"], "second body");
    EXPECT_EQ(connectsOf(second), 1);  // the resend went over a fresh connection
}

INSTANTIATE_TEST_SUITE_P(Bodies, ClosedConnection,
                         ::testing::Values(RewindCase{"Stream", &upload},
                                           RewindCase{"Chunk", &uploadChunk}),
                         [](const auto& info) { return std::string(info.param.name); });
