#pragma once

#include <QByteArray>
#include <cstdint>

namespace cofferix {

// The HTTP method of a request record.
enum class RequestMethod : std::uint8_t {
    options,
    get,
    head,
    post,
    put,
    patch,
    delete_,
    trace,
    connect,
};

// The upper-case name sent on the request line: "OPTIONS", "GET", ...
QByteArray methodText(RequestMethod method);

}  // namespace cofferix
