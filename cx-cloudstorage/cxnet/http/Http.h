#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cxnet::http {

enum class RequestType : std::int32_t { Get = 0, Post = 1, Put = 2, Delete = 3 };
enum class ContentType : std::int32_t { None = 0, Json = 1, OctetStream = 2 };
enum class AuthType : std::int32_t { Bearer = 0 };

// "GET" for any value that is not Post, Put or Delete.
std::string toString(RequestType type);
// Empty for None and unknown values.
std::string toString(ContentType type);
// "Bearer token:" (no blank after the colon); empty for unknown values.
std::string toString(AuthType type);
// Exact, case-sensitive match of the whole text; None for anything else.
ContentType fromString(std::string_view text);

// Carriage return and line feed: what is stripped from the end of logged transfer text.
inline constexpr std::array<char, 2> kLineEndings{'\r', '\n'};

// Authorisation of API calls. The token is a secret: it never reaches a log line.
struct AuthData {
    AuthType authType = AuthType::Bearer;
    std::string token;

    bool isSet() const { return !token.empty(); }
    // "Authorization: " + toString(authType) + token.
    std::string toString() const;
};

// Caller lines unchanged and in order, then the Content-Type line (unless None or absent),
// then the Authorization line when the data is given and set.
std::vector<std::string> formatHeaders(std::optional<ContentType> contentType,
                                       const std::optional<AuthData>& auth,
                                       std::vector<std::string> headers);

// One request: method, full URL (always valid) and complete header lines without line ending.
// A line "Name:" with nothing after it removes a header the transfer library would add.
struct RequestInfo {
    // Throw CxNetException InvalidUrl when the URL fails isValidUrl.
    RequestInfo(RequestType type, std::string_view url,
                std::optional<std::vector<std::string>> headerLines = std::nullopt);
    RequestInfo(RequestType type, std::string_view url, ContentType contentType,
                const std::optional<AuthData>& auth, std::vector<std::string> headerLines);

    RequestType requestType;
    std::string url;
    std::vector<std::string> headers;
};

struct Response {
    std::uint16_t responseCode = 0;         // 0: no status received
    std::optional<std::uint64_t> curlCode;  // absent: the transfer never finished
    // Raw lines as received, each ending in CR LF, every header block (interim ones too).
    std::vector<std::string> headers;
    std::optional<std::string> body;  // absent when written to a caller's stream
};

struct MultiResponse {
    MultiResponse() = default;
    explicit MultiResponse(std::size_t count) : responses(count) {}

    std::optional<std::int64_t> multiCode;
    std::vector<Response> responses;  // one per chunk request, in request order
};

// The value of the first header named `name` in the final header block of a response (after
// any interim 100 Continue block), without line ending and surrounding blanks. Names are
// compared without regard to case: HTTP/2 delivers them in lower case. Absent when missing.
std::optional<std::string> findHeaderValue(const std::vector<std::string>& headerLines,
                                           std::string_view name);

}  // namespace cxnet::http
