/*
 * Exercises single transfers through the curl wrapper against a local emulator, and in a few cases
 * against a closed port or a silent socket. Most tests send to an echo endpoint and compare the
 * method, headers and body that come back. Others check the split between HTTP status and curl
 * error code: an answered request has a status, while a connection that fails early reports status
 * 0 and a curl code. Further groups cover progress tracking, certificate checks, time limits and
 * what the verbose log may contain.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cxlog/Log.h"
#include "cxnet/CxNetException.h"
#include "cxnet/StreamBuffers.h"
#include "cxnet/curl/CurlWrapper.h"
#include "cxutil/Progress.h"
#include "support/Emulator.h"

using namespace cxnet;
using namespace cxnet::http;
using cxnet::curl::CurlWrapper;
using cxtest::emu;
using cxtest::Emulator;
using cxtest::uniquePath;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Uses a new wrapper for each call and waits for the transfer to finish. Tests that need a stream,
// a progress tracker or verbose logging call the wrapper themselves.
Response send(RequestType method, std::string_view path, std::optional<std::string> body,
              std::vector<std::string> headers = {}, TransferSettings settings = emu().settings(),
              std::int64_t timeout = 0) {
    CurlWrapper wrapper;
    return wrapper.perform(RequestInfo(method, emu().urlOf(path), std::move(headers)), body,
                           nullptr, timeout, false, settings);
}

// Drops the values but keeps order and duplicates, so a header sent twice or in another place is
// noticed.
std::vector<std::string> names(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::vector<std::string> result;
    for (const auto& [name, value] : headers) {
        result.push_back(name);
    }
    return result;
}

}  // namespace

TEST(CurlWrapper, GetCarriesAJsonBody) {
    const auto path = uniquePath("test/echo");
    const auto response = send(RequestType::Get, path, R"({"page":2})",
                               {"Content-Type: application/json"});
    EXPECT_EQ(response.responseCode, 200);
    EXPECT_EQ(response.curlCode, 0u);
    const auto echo = cxtest::bodyJson(response);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["body"], R"({"page":2})");
    // The exact list in order, so an additional header added by the library or the wrapper would
    // fail here.
    EXPECT_THAT(names(cxtest::echoedHeaders(echo)),
                ::testing::ElementsAre("Host", "Accept", "Content-Type", "Content-Length"));
    EXPECT_THAT(response.headers,
                ::testing::Contains("HTTP/1.1 200 OK\r\n"));
    // Header lines are kept raw, line ends included, and the blank line that closes the header
    // block is stored as the last entry.
    EXPECT_EQ(response.headers.back(), "\r\n");
}

// Without a body neither Content-Length nor Content-Type may appear, only the two headers libcurl
// adds itself.
TEST(CurlWrapper, EmptyBodySendsNoBody) {
    const auto path = uniquePath("test/echo");
    const auto echo = cxtest::bodyJson(send(RequestType::Delete, path, std::nullopt));
    EXPECT_EQ(echo["method"], "DELETE");
    EXPECT_EQ(echo["body_size"], 0);
    EXPECT_THAT(names(cxtest::echoedHeaders(echo)), ::testing::ElementsAre("Host", "Accept"));
}

TEST(CurlWrapper, UploadWaitsForContinue) {
    // Large enough that the library asks the server first.
    const std::string body(3 * 1024 * 1024 + 7, 'x');
    std::istringstream in(body);
    CurlWrapper wrapper;
    const auto response = wrapper.perform(
        RequestInfo(RequestType::Put, emu().urlOf(uniquePath("test/echo")),
                    std::vector<std::string>{"Content-Type: application/octet-stream"}),
        in, nullptr, 0, false, emu().settings());
    ASSERT_EQ(response.responseCode, 200);
    EXPECT_EQ(response.headers.front(), "HTTP/1.1 100 Continue\r\n");
    // Each header block ends in a blank line: one for the interim 100 reply and one for the final
    // 200, so both blocks are collected in the same vector.
    EXPECT_EQ(std::count(response.headers.begin(), response.headers.end(), "\r\n"), 2);
    const auto echo = cxtest::bodyJson(response);
    EXPECT_EQ(echo["body_size"], body.size());
    const auto headers = cxtest::echoedHeaders(echo);
    // The caller passed only a content type, so the Expect header was added below this test.
    EXPECT_NE(std::find(headers.begin(), headers.end(),
                        std::pair<std::string, std::string>{"Expect", "100-continue"}),
              headers.end());
}

// Up to 1 MiB a body goes without waiting for the server's "100 Continue" first, whether it
// is held in memory or read from a stream, and a body in memory takes no form content type.
TEST(CurlWrapper, SmallBodiesGoWithoutWaitingForContinue) {
    // The sizes straddle the limit: 1 << 20 = 1048576 bytes must still go straight out, and
    // 1048577 must wait. Both kinds of body are tried above the limit, as they take different
    // overloads of perform().
    struct Case {
        const char* name;
        std::size_t size;
        bool fromStream;
        bool expectContinue;
    };
    for (const Case& c : {Case{"memory, small", 10, false, false},
                          Case{"stream, small", 10, true, false},
                          Case{"stream, 1 MiB", 1 << 20, true, false},
                          Case{"stream, over 1 MiB", (1 << 20) + 1, true, true},
                          Case{"memory, over 1 MiB", (1 << 20) + 1, false, true}}) {
        const std::string body(c.size, 'b');
        const RequestInfo info(RequestType::Post, emu().urlOf(uniquePath("test/echo")));
        CurlWrapper wrapper;
        std::istringstream in(body);
        const auto response =
            c.fromStream ? wrapper.perform(info, in, nullptr, 0, false, emu().settings())
                         : wrapper.perform(info, std::optional<std::string>(body), nullptr, 0,
                                           false, emu().settings());
        ASSERT_EQ(response.responseCode, 200) << c.name;
        EXPECT_EQ(response.headers.front() == "HTTP/1.1 100 Continue\r\n", c.expectContinue)
            << c.name;
        const auto echo = cxtest::bodyJson(response);
        EXPECT_EQ(echo["body_size"], body.size()) << c.name;
        const auto sent = names(cxtest::echoedHeaders(echo));
        EXPECT_EQ(std::ranges::count(sent, "Expect"), c.expectContinue ? 1 : 0) << c.name;
        // For a POST from memory libcurl would by default add a form content type, which would
        // mislabel the body, so it has to be suppressed.
        EXPECT_EQ(std::ranges::count(sent, "Content-Type"), 0) << c.name;
    }
}

// Reading starts at offset 4, so the six bytes "456789" are sent and the length must be measured
// from there, not from the start of the stream.
TEST(CurlWrapper, StreamIsSentFromItsPosition) {
    std::istringstream in("0123456789");
    in.seekg(4);
    CurlWrapper wrapper;
    const auto response =
        wrapper.perform(RequestInfo(RequestType::Post, emu().urlOf(uniquePath("test/echo"))), in,
                        nullptr, 0, false, emu().settings());
    EXPECT_EQ(cxtest::bodyJson(response)["body"], "456789");
}

namespace {

// A stream that cannot tell positions.
class Unseekable : public std::streambuf {
public:
    Unseekable() { setg(m_data, m_data, m_data + 4); }

private:
    char m_data[4] = {'d', 'a', 't', 'a'};
};

}  // namespace

// The length has to be known before sending. If it cannot be found, the call throws before a
// request goes out, which the empty request log confirms.
TEST(CurlWrapper, UnmeasurableBodyRaisesAndSendsNothing) {
    const auto path = uniquePath("test/echo");
    Unseekable buffer;
    std::istream in(&buffer);
    CurlWrapper wrapper;
    try {
        wrapper.perform(RequestInfo(RequestType::Put, emu().urlOf(path)), in, nullptr, 0, false,
                        emu().settings());
        // Reached only when no exception came.
        FAIL() << "sent a body of unknown size";
    } catch (const CxNetException& e) {
        EXPECT_EQ(e.errorType(), CxNetException::RequestBodyUnmeasurable);
    }
    EXPECT_TRUE(emu().requests(path).empty());
}

TEST(CurlWrapper, DownloadToStreamWithProgress) {
    auto progress = cxutil::Progress::create();
    std::vector<double> seen;
    progress->attach([&](double value) { seen.push_back(value); });
    std::ostringstream out;
    CurlWrapper wrapper;
    const auto response =
        wrapper.perform(RequestInfo(RequestType::Get, emu().urlOf("/test/bytes?size=2000000")),
                        std::nullopt, out, progress, 0, false, emu().settings());
    EXPECT_EQ(response.responseCode, 200);
    // With an output stream given, the data goes there and the response holds no body of its own.
    EXPECT_FALSE(response.body);
    const std::string data = std::move(out).str();
    ASSERT_EQ(data.size(), 2000000u);
    // The emulator fills byte i with i % 251, so the last one must be 1999999 % 251 = 31. The cast
    // matters because plain char may be signed and would turn values above 127 negative.
    EXPECT_EQ(static_cast<unsigned char>(data[1999999]), 1999999 % 251);
    EXPECT_TRUE(progress->isInitialized());
    EXPECT_TRUE(progress->isFinished());
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed; progress just must not run backwards, and it has to end at
    // exactly 1.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

// A 204 reply has no body and so gives no total to measure against. The wrapper must still
// initialise and finish the tracker, or an observer would wait for an end that never comes.
TEST(CurlWrapper, TrackerWithoutTotalsEndsInitialisedAndFinished) {
    auto progress = cxutil::Progress::create();
    CurlWrapper wrapper;
    wrapper.perform(RequestInfo(RequestType::Get, emu().urlOf("/test/status/204")), std::nullopt,
                    progress, 0, false, emu().settings());
    EXPECT_TRUE(progress->isInitialized());
    EXPECT_TRUE(progress->isFinished());
}

// The tracker was set up with 10 while the reply has only 5 bytes. It must be finished all the
// same once the transfer ends.
TEST(CurlWrapper, CallerInitialisedTrackerIsOnlyUpdated) {
    auto progress = cxutil::Progress::create();
    progress->init(10);
    CurlWrapper wrapper;
    wrapper.perform(RequestInfo(RequestType::Get, emu().urlOf("/test/bytes?size=5")),
                    std::nullopt, progress, 0, false, emu().settings());
    EXPECT_TRUE(progress->isFinished());
}

// The stream has room for 100 bytes and the reply brings 100000. Once the buffer is full the write
// fails, and the transfer must stop with libcurl's write error instead of dropping data silently.
TEST(CurlWrapper, FailingOutputStreamFailsTheTransfer) {
    char memory[100];
    basic_ostreambuf<char> buffer(memory, memory + sizeof memory);
    std::ostream out(&buffer);
    CurlWrapper wrapper;
    const auto response =
        wrapper.perform(RequestInfo(RequestType::Get, emu().urlOf("/test/bytes?size=100000")),
                        std::nullopt, out, nullptr, 0, false, emu().settings());
    EXPECT_EQ(response.curlCode, static_cast<std::uint64_t>(CURLE_WRITE_ERROR));
}

// An HTTP error status leaves the curl code at 0, so callers have to look at both fields to know
// whether a request succeeded.
TEST(CurlWrapper, NotFoundIsAResponseNotAnError) {
    const auto response = send(RequestType::Get, "/test/status/404", std::nullopt);
    EXPECT_EQ(response.responseCode, 404);
    EXPECT_EQ(response.curlCode, 0u);
}

// The redirect itself is handed back, and following it is left to the caller.
TEST(CurlWrapper, RedirectIsNotFollowed) {
    const auto response = send(RequestType::Get, "/test/status/302", std::nullopt);
    EXPECT_EQ(response.responseCode, 302);
    EXPECT_EQ(response.curlCode, 0u);
}

TEST(CurlWrapper, ClosedPortGivesNoStatus) {
    CurlWrapper wrapper;
    // Port 1 on loopback: nothing listens there.
    const auto response =
        wrapper.perform(RequestInfo(RequestType::Get, "https://127.0.0.1:1/"), std::nullopt,
                        nullptr, 0, false, emu().settings());
    // No HTTP reply was received, so the status stays 0 and only the curl code tells what
    // happened.
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_EQ(response.curlCode, static_cast<std::uint64_t>(CURLE_COULDNT_CONNECT));
}

TEST(CurlWrapper, HandshakeThatNeverEndsHitsTheConnectTimeout) {
    // A socket that listens but never accepts: the kernel completes TCP, TLS never starts.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, so the kernel picks a free one. getsockname() below reads it back
    // in network byte order, which is why ntohs() is needed when the URL is built.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TransferSettings settings = emu().settings();
    settings.connectTimeout = std::chrono::seconds(1);
    // A limit of 0 switches the low-speed check off, so that only the one-second connect timeout
    // can end this transfer.
    settings.lowSpeedLimit = 0;
    CurlWrapper wrapper;
    const auto response = wrapper.perform(
        RequestInfo(RequestType::Get,
                    "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"),
        std::nullopt, nullptr, 0, false, settings);
    ::close(listener);
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_EQ(response.curlCode, static_cast<std::uint64_t>(CURLE_OPERATION_TIMEDOUT));
}

struct TrustCase {
    const char* name;
    bool useOtherCa;  // else the system store
};

void PrintTo(const TrustCase& c, std::ostream* os) {
    *os << c.name;
}

class UntrustedCa : public ::testing::TestWithParam<TrustCase> {};

// The server's certificate must be rejected during the handshake. The request, with its
// Authorization header, would be sent only afterwards, so the emulator's log for this path has to
// stay empty.
TEST_P(UntrustedCa, IsRefusedBeforeAnythingIsSent) {
    const auto path = uniquePath("test/echo");
    TransferSettings settings = emu().settings();
    // An empty optional selects the system store, which does not know the emulator's authority.
    settings.caBundle = GetParam().useOtherCa ? std::optional(emu().otherCa()) : std::nullopt;
    const auto response = send(RequestType::Get, path, std::nullopt,
                               {"Authorization: Bearer token:never-sent"}, settings);
    EXPECT_EQ(response.responseCode, 0);
    // Without any system store the library reports the missing bundle instead: refused too.
    EXPECT_THAT(response.curlCode,
                ::testing::AnyOf(static_cast<std::uint64_t>(CURLE_PEER_FAILED_VERIFICATION),
                                 static_cast<std::uint64_t>(CURLE_SSL_CACERT_BADFILE)));
    // Here a readable bundle is given, so a missing file is no excuse and the failure must come
    // from the verification itself.
    if (GetParam().useOtherCa) {
        EXPECT_EQ(response.curlCode, static_cast<std::uint64_t>(CURLE_PEER_FAILED_VERIFICATION));
    }
    EXPECT_TRUE(emu().requests(path).empty());
}

INSTANTIATE_TEST_SUITE_P(Trust, UntrustedCa,
                         ::testing::Values(TrustCase{"OtherCa", true},
                                           TrustCase{"SystemStore", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StallCase {
    const char* name;
    std::string query;
    std::int64_t timeout;  // whole-transfer limit; 0: the low-speed limit must end it
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class StalledServer : public ::testing::TestWithParam<StallCase> {};

// The server stalls for 60 seconds, far longer than the one-second limits. A stall before the
// headers and one in the middle of the body must both end in the same timeout code, whichever
// limit applies.
TEST_P(StalledServer, EndsInTheTimeoutError) {
    TransferSettings settings = emu().settings();
    settings.lowSpeedTime = std::chrono::seconds(1);
    const auto response = send(RequestType::Get, "/test/stall?seconds=60&" + GetParam().query,
                               std::nullopt, {}, settings, GetParam().timeout);
    EXPECT_EQ(response.curlCode, static_cast<std::uint64_t>(CURLE_OPERATION_TIMEDOUT));
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledServer,
    ::testing::Values(StallCase{"BeforeHeadersLowSpeed", "phase=before_headers", 0},
                      StallCase{"MidBodyLowSpeed", "phase=mid_body", 0},
                      StallCase{"BeforeHeadersTimeout", "phase=before_headers", 1}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The core log written to a file while alive; text() stops logging and returns the file.
class LogFile {
public:
    // Logging is process-wide, so only one of these may be alive at a time. Trace level with the
    // synchronous policy lets even the most detailed messages reach the file as they are logged.
    LogFile() : m_file(m_dir.path() / "log.txt") {
        EXPECT_TRUE(cxlog::initialize(false, m_file, {"cxnet", "cxexception"}, cxlog::Level::trace,
                                      cxlog::Level::trace, cxlog::LoggingPolicy::synchronous));
    }
    ~LogFile() { cxlog::shutdown(); }
    // Logging is shut down first so that the file is complete when it is read. The destructor then
    // calls shutdown a second time, which therefore has to be harmless.
    std::string text() {
        cxlog::shutdown();
        std::ifstream in(m_file);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    // Must stay declared before m_file: members are initialised in declaration order, and the file
    // path is built from this directory.
    cxtest::ScratchDir m_dir;
    std::filesystem::path m_file;
};

// Plants a distinct marker in each place that must stay out of the log: the URL query, the
// Authorization header and the body. The log is opened before the wrapper is created, and its text
// is taken while the wrapper still exists.
std::string sendVerbose(bool verbose, const std::string& path) {
    LogFile log;
    CurlWrapper wrapper;
    const auto response = wrapper.perform(
        RequestInfo(RequestType::Put, emu().urlOf(path + "?X-Signature=SIGNATURE-123"),
                    std::vector<std::string>{"Content-Type: application/octet-stream",
                                             "Authorization: Bearer token:TOKEN-456"}),
        std::optional<std::string>("BODY-789"), nullptr, 0, verbose, emu().settings());
    EXPECT_EQ(response.responseCode, 200);
    return log.text();
}

}  // namespace

TEST(CurlWrapper, VerboseLogShowsSizesNeverSecrets) {
    const auto path = uniquePath("test/echo");
    const auto text = sendVerbose(true, path);
    // The line break right after the path shows that the query, where the signature sits, was cut
    // off.
    EXPECT_THAT(text, HasSubstr("Request URL: " + emu().urlOf(path) + "\n"));
    // Header strings are logged one after another with no separator, and the value of
    // Authorization is replaced.
    EXPECT_THAT(text, HasSubstr("Request headers: Content-Type: application/octet-stream"
                                "Authorization: <hidden>"));
    EXPECT_THAT(text, HasSubstr("Response headers: HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(text, HasSubstr("=> Send header\nPUT " + path + " HTTP/1.1"));
    // Only the size is logged: "BODY-789" is 8 bytes long.
    EXPECT_THAT(text, HasSubstr("=> Send data\n8 bytes"));
    EXPECT_THAT(text, HasSubstr("<= Recv data\n"));
    // The echo endpoint returns the request in its reply, so this also fails if the contents of
    // received data were logged.
    for (const char* secret : {"SIGNATURE-123", "TOKEN-456", "BODY-789"}) {
        EXPECT_THAT(text, Not(HasSubstr(secret))) << secret;
    }
}

// The log file is open at trace level here too, so the silence comes from the verbose flag and not
// from a log filter.
TEST(CurlWrapper, QuietWithoutVerbose) {
    const auto text = sendVerbose(false, uniquePath("test/echo"));
    EXPECT_THAT(text, Not(HasSubstr("Request URL")));
    EXPECT_THAT(text, Not(HasSubstr("Send")));
}
