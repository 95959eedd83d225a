#pragma once

#include <functional>
#include <istream>
#include <string>
#include <variant>

#include "cxnet/http/Http.h"

namespace cxnet::client {

// One API request as a service client describes it. A stream body is owned by the caller
// and must outlive the request.
struct payload {
    bool authRequested = false;
    http::RequestType requestType = http::RequestType::Get;
    std::string uri;  // path and query relative to the base URL
    std::variant<std::string, std::reference_wrapper<std::istream>> body;
};

// Text gives Json, a stream gives OctetStream.
inline http::ContentType extractContentType(const payload& p) {
    return std::holds_alternative<std::string>(p.body) ? http::ContentType::Json
                                                       : http::ContentType::OctetStream;
}

}  // namespace cxnet::client
