/*
 * Pins the parts of the HTTP layer that work without a connection: header lines, URL checks and
 * joins, lookup in received headers, memory stream buffers and exception texts. Expected strings
 * are written out in full, so a changed blank, slash or letter case fails a test. RequestInfo ties
 * several parts together, as its constructor checks the URL and builds the header lines. The tests
 * share no state and can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>

#include "cxnet/CxNetException.h"
#include "cxnet/StreamBuffers.h"
#include "cxnet/Utils.h"
#include "cxnet/http/Http.h"

using namespace cxnet;
using namespace cxnet::http;
using ::testing::ElementsAre;

TEST(AuthData, BearerLineHasNoBlankAfterTheColon) {
    const AuthData auth{AuthType::Bearer, "T0k"};
    EXPECT_TRUE(auth.isSet());
    EXPECT_EQ(auth.toString(), "Authorization: Bearer token:T0k");
    // The scheme text "Bearer token:" is 13 characters long and ends with the colon, so the token
    // follows with no blank between.
    EXPECT_EQ(toString(AuthType::Bearer).size(), 13u);
    // An empty token counts as not set, even though a type was given.
    EXPECT_FALSE((AuthData{AuthType::Bearer, ""}).isSet());
    // A type outside the enumeration has an empty scheme text, which leaves just the header name
    // and the token.
    EXPECT_EQ((AuthData{static_cast<AuthType>(7), "x"}).toString(), "Authorization: x");
}

TEST(FormatHeaders, CallerLinesThenContentTypeThenAuthorization) {
    EXPECT_THAT(
        formatHeaders(ContentType::Json, AuthData{AuthType::Bearer, "t"}, {"X-A: 1"}),
        ElementsAre("X-A: 1", "Content-Type: application/json", "Authorization: Bearer token:t"));
    EXPECT_THAT(formatHeaders(ContentType::None, AuthData{AuthType::Bearer, "t"}, {}),
                ElementsAre("Authorization: Bearer token:t"));
    // An empty token drops the Authorization line altogether instead of sending one without a
    // token.
    EXPECT_THAT(formatHeaders(ContentType::OctetStream, AuthData{AuthType::Bearer, ""}, {}),
                ElementsAre("Content-Type: application/octet-stream"));
    // A name with nothing after the colon is libcurl's way to suppress a header, so the line has
    // to pass through unchanged.
    EXPECT_THAT(formatHeaders(std::nullopt, std::nullopt, {"Expect:"}), ElementsAre("Expect:"));
}

TEST(Enumerations, TextsAndFallbacks) {
    EXPECT_EQ(toString(RequestType::Get), "GET");
    EXPECT_EQ(toString(RequestType::Post), "POST");
    EXPECT_EQ(toString(RequestType::Put), "PUT");
    EXPECT_EQ(toString(RequestType::Delete), "DELETE");
    // An unknown request type falls back to GET, while unknown content and authorization types
    // give an empty text.
    EXPECT_EQ(toString(static_cast<RequestType>(9)), "GET");
    EXPECT_EQ(toString(ContentType::None), "");
    EXPECT_EQ(toString(static_cast<ContentType>(5)), "");
    EXPECT_EQ(toString(static_cast<AuthType>(3)), "");
    EXPECT_EQ(fromString("application/json"), ContentType::Json);
    EXPECT_EQ(fromString("application/octet-stream"), ContentType::OctetStream);
    // The match is exact: other letter case or an added charset parameter gives None, not Json.
    EXPECT_EQ(fromString("Application/JSON"), ContentType::None);
    EXPECT_EQ(fromString("application/json; charset=utf-8"), ContentType::None);
}

struct UrlCase {
    std::string url;
    bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// UrlCase. It makes a failing case show its URL instead of raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class ValidUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ValidUrl, MatchesThePattern) {
    EXPECT_EQ(isValidUrl(GetParam().url), GetParam().valid) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ValidUrl,
    ::testing::Values(UrlCase{"https://storage.example.com/v1/quotas/self?x=1&y=2", true},
                      UrlCase{"http://127.0.0.1:8443/", true},
                      UrlCase{"https://www.example.com", true},
                      UrlCase{"HTTPS://storage.example.com/v1", false},
                      UrlCase{"ftp://storage.example.com/v1", false}, UrlCase{"https://a", false},
                      UrlCase{"https://storage.example.com/a b", false},
                      UrlCase{"https://storage.example.com/a;b", false},
                      UrlCase{"https://storage.example.com/[x]", false},
                      UrlCase{"https://www.", true}, UrlCase{"https://a(b", false},
                      UrlCase{"https://ab(c)", true},
                      UrlCase{"https://storage.example.com/\xc3\xa9", false},
                      UrlCase{"storage.example.com/v1", false}, UrlCase{"", false}));

// Service-supplied next-page and pre-signed URLs, and 200-id delete queries, run long.
TEST(ValidUrlLong, MegabyteUrlIsCheckedWithoutRecursion) {
    std::string url = "https://storage.example.com/v1/uploaded-objects?object_ids=";
    // Adds 1048576 characters. A matcher that recursed for each character could run out of stack
    // here.
    url.append(1 << 20, 'a');
    EXPECT_TRUE(isValidUrl(url));
    // The bad character is the very last one, so the check has to walk the whole string to refuse
    // it.
    url.back() = ' ';
    EXPECT_FALSE(isValidUrl(url));
}

TEST(RequestInfo, InvalidUrlRaisesWithTheUrl) {
    try {
        RequestInfo info(RequestType::Get, "not a url");
        FAIL() << "accepted";
    } catch (const CxNetException& e) {
        // The text is derived from this number: 502000 is category 5 times 100000 plus 2000,
        // printed as "05-02000".
        EXPECT_EQ(e.errorCode(), 502000u);
        EXPECT_EQ(e.errorType(), CxNetException::InvalidUrl);
        EXPECT_STREQ(e.what(), "Error 05-02000: Failed to validate provided URL: not a url");
    }
}

TEST(RequestInfo, BuildsHeaderLines) {
    const RequestInfo info(RequestType::Post, "https://example.com/v1", ContentType::Json,
                           AuthData{AuthType::Bearer, "t"}, {"X: y"});
    EXPECT_EQ(info.requestType, RequestType::Post);
    EXPECT_THAT(info.headers, ElementsAre("X: y", "Content-Type: application/json",
                                          "Authorization: Bearer token:t"));
    // With the optional arguments left out, the constructor adds no header lines of its own.
    EXPECT_TRUE(RequestInfo(RequestType::Get, "https://example.com").headers.empty());
}

struct JoinCase {
    std::string base;
    std::optional<std::string> path;
    std::string expected;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << '"' << c.base << "\" + \"" << c.path.value_or("(none)") << '"';
}

class FullUrl : public ::testing::TestWithParam<JoinCase> {};

TEST_P(FullUrl, JoinsWithOneSlash) {
    const auto& c = GetParam();
    // The view points into the test parameter, which outlives the call. A missing path is passed
    // on as missing, not as an empty text.
    EXPECT_EQ(makeFullUrl(c.base, c.path ? std::optional<std::string_view>(*c.path) : std::nullopt),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, FullUrl,
    ::testing::Values(JoinCase{"example.com", "v1/x", "http://example.com/v1/x"},
                      JoinCase{"https://example.com/", "/v1/x", "https://example.com/v1/x"},
                      JoinCase{"https://example.com", "/v1/x", "https://example.com/v1/x"},
                      JoinCase{"https://example.com", std::nullopt, "https://example.com/"},
                      JoinCase{"https://example.com/", std::nullopt, "https://example.com/"},
                      JoinCase{"", "v1", "http:///v1"},
                      JoinCase{"https://example.com/", "//v1", "https://example.com//v1"},
                      JoinCase{"HTTPS://example.com", "", "http://HTTPS://example.com/"}));

TEST(SplitIntoPair, HeaderLines) {
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(splitIntoPair("ETag: abc", ':'), (Pair{"ETag", "abc"}));
    EXPECT_EQ(splitIntoPair("ETag:abc", ':'), (Pair{"ETag", "abc"}));
    // Only one blank after the separator is dropped; a second one belongs to the value.
    EXPECT_EQ(splitIntoPair("ETag:  abc", ':'), (Pair{"ETag", " abc"}));
    EXPECT_EQ(splitIntoPair("ETag:", ':'), (Pair{"ETag", ""}));
    EXPECT_EQ(splitIntoPair("ETag: ", ':'), (Pair{"ETag", ""}));
    // The split is at the first separator, so later colons stay in the value. Text without a
    // separator gives no pair at all.
    EXPECT_EQ(splitIntoPair("a: b: c", ':'), (Pair{"a", "b: c"}));
    EXPECT_EQ(splitIntoPair("no separator", ':'), std::nullopt);
}

TEST(Rstrip, LineEndings) {
    EXPECT_EQ(rstrip("abc\r\n", kLineEndings), "abc");
    // The second argument is a set of characters, so a trailing run is removed in whatever order
    // they occur. Line ends inside the text stay.
    EXPECT_EQ(rstrip("abc\n\r\n\r", kLineEndings), "abc");
    EXPECT_EQ(rstrip("\r\n\r\n", kLineEndings), "");
    EXPECT_EQ(rstrip("a\r\nb", kLineEndings), "a\r\nb");
    EXPECT_EQ(rstrip("", kLineEndings), "");
}

TEST(MultiResponse, ConstructedWithACount) {
    EXPECT_TRUE(MultiResponse(0).responses.empty());
    const MultiResponse three(3);
    EXPECT_FALSE(three.multiCode);
    // Asserted before the loop, which would check nothing on an empty list.
    ASSERT_EQ(three.responses.size(), 3u);
    for (const auto& r : three.responses) {
        EXPECT_EQ(r.responseCode, 0);
        EXPECT_FALSE(r.curlCode);
        EXPECT_TRUE(r.headers.empty());
        EXPECT_FALSE(r.body);
    }
}

// An interim 100 answer puts its own header block in front of the final one. The "early" tag
// belongs to that block and must be skipped; within the last block the first match wins, so "abc"
// beats "second". Values come back without the line end but with their quotes.
TEST(FindHeaderValue, FinalBlockAnyCase) {
    const std::vector<std::string> lines{
        "HTTP/1.1 100 Continue\r\n", "ETag: \"early\"\r\n",  "\r\n", "HTTP/1.1 200 OK\r\n",
        "etag: \"abc\"\r\n",         "ETag: \"second\"\r\n", "\r\n"};
    EXPECT_EQ(findHeaderValue(lines, "ETag"), "\"abc\"");
    EXPECT_EQ(findHeaderValue(lines, "ETAG"), "\"abc\"");
    EXPECT_EQ(findHeaderValue(lines, "Location"), std::nullopt);
    EXPECT_EQ(
        findHeaderValue({"HTTP/2 200\r\n", "content-length: 0\r\n", "\r\n"}, "Content-Length"),
        "0");
    EXPECT_EQ(findHeaderValue({}, "ETag"), std::nullopt);
    // The whole name has to match; a header that merely ends in the wanted name doesn't count.
    EXPECT_EQ(findHeaderValue({"HTTP/1.1 200 OK\r\n", "X-ETag: no\r\n"}, "ETag"), std::nullopt);
}

TEST(StreamBuffers, InputRangeWithAbsolutePositioning) {
    const std::string data = "0123456789";
    basic_istreambuf<char> buffer(data.data(), data.data() + data.size());
    std::istream in(&buffer);
    char piece[4] = {};
    in.seekg(6);
    in.read(piece, 3);
    EXPECT_EQ(std::string(piece, 3), "678");
    // Eight back from the end of ten bytes is position 2, so "23" is read and the position becomes
    // 4. The step of one below then gives 5.
    in.seekg(-8, std::ios::end);
    in.read(piece, 2);
    EXPECT_EQ(std::string(piece, 2), "23");
    in.seekg(1, std::ios::cur);
    EXPECT_EQ(in.tellg(), 5);
    // Position 11 lies beyond the ten bytes and sets the fail state. The state must be cleared
    // before the next seek, since seekg does nothing on a failed stream.
    in.seekg(11);
    EXPECT_TRUE(in.fail());
    in.clear();
    in.seekg(0);
    std::string all(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(all, data);
}

TEST(StreamBuffers, OutputPastTheEndFails) {
    char memory[4];
    basic_ostreambuf<char> buffer(memory, memory + sizeof memory);
    std::ostream out(&buffer);
    out.write("abcd", 4);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(std::string(memory, 4), "abcd");
    // The four bytes are full, so the buffer takes no more and the stream turns bad instead of
    // writing past the array.
    out.write("e", 1);
    EXPECT_TRUE(out.bad());
}

TEST(CxNetException, CategoryFiveCodes) {
    const CxNetException bare(CxNetException::CurlEasyInit);
    EXPECT_EQ(bare.errorCode(), 501001u);
    // Without a message the text ends after the code, with no colon.
    EXPECT_STREQ(bare.what(), "Error 05-01001");
    const CxNetException notFound(CxNetException::NotFound, "x");
    EXPECT_EQ(notFound.errorCode(), 504404u);
    EXPECT_STREQ(notFound.what(), "Error 05-04404: x");
}
