#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <variant>

#include "common/CommonError.h"

namespace cofferix {

// The outcome of a request: the body of a 2xx answer, or the error the caller sees.
using RequestResult = std::variant<QByteArray, CommonError>;
using APICompletion = std::function<void(RequestResult)>;

// A failed run of a request: the error made from the transport's failure (no connection,
// "HTTP 500", a request that could not be formed), and the answer's status and body if any.
struct RequestFailure {
    CommonError error;
    std::optional<int> status;
    std::optional<QByteArray> body;
};

}  // namespace cofferix
