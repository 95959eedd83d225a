#include "cxnet/http/Http.h"

#include <utility>

#include "cxnet/CxNetException.h"
#include "cxnet/Utils.h"

namespace cxnet::http {

std::string toString(RequestType type) {
    switch (type) {
        case RequestType::Post:
            return "POST";
        case RequestType::Put:
            return "PUT";
        case RequestType::Delete:
            return "DELETE";
        default:
            return "GET";
    }
}

std::string toString(ContentType type) {
    switch (type) {
        case ContentType::Json:
            return "application/json";
        case ContentType::OctetStream:
            return "application/octet-stream";
        default:
            return {};
    }
}

std::string toString(AuthType type) {
    return type == AuthType::Bearer ? "Bearer token:" : std::string{};
}

ContentType fromString(std::string_view text) {
    if (text == "application/octet-stream") {
        return ContentType::OctetStream;
    }
    if (text == "application/json") {
        return ContentType::Json;
    }
    return ContentType::None;
}

std::string AuthData::toString() const {
    return "Authorization: " + http::toString(authType) + token;
}

std::vector<std::string> formatHeaders(std::optional<ContentType> contentType,
                                       const std::optional<AuthData>& auth,
                                       std::vector<std::string> headers) {
    if (contentType && *contentType != ContentType::None) {
        headers.push_back("Content-Type: " + toString(*contentType));
    }
    if (auth && auth->isSet()) {
        headers.push_back(auth->toString());
    }
    return headers;
}

RequestInfo::RequestInfo(RequestType type, std::string_view url,
                         std::optional<std::vector<std::string>> headerLines)
    : requestType(type),
      url(url),
      headers(headerLines ? std::move(*headerLines) : decltype(headers){}) {
    if (!isValidUrl(this->url)) {
        throw CxNetException(CxNetException::InvalidUrl, "Failed to validate provided URL: " +
                                                             std::string(withoutQuery(this->url)));
    }
}

RequestInfo::RequestInfo(RequestType type, std::string_view url, ContentType contentType,
                         const std::optional<AuthData>& auth, std::vector<std::string> headerLines)
    : RequestInfo(type, url, formatHeaders(contentType, auth, std::move(headerLines))) {}

namespace {

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<std::string> findHeaderValue(const std::vector<std::string>& headerLines,
                                           std::string_view name) {
    auto blockStart = headerLines.begin();
    for (auto it = headerLines.begin(); it != headerLines.end(); ++it) {
        if (it->starts_with("HTTP/")) {
            blockStart = it;
        }
    }
    for (auto it = blockStart; it != headerLines.end(); ++it) {
        const std::string_view line = *it;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && !line.starts_with("HTTP/") &&
            equalsIgnoringCase(line.substr(0, colon), name)) {
            return std::string(trim(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

}  // namespace cxnet::http
