#pragma once

#include <cstdint>
#include <string>

namespace cxutil {

// The core's internal error record: the error code (category * 100000 + type) and its text.
struct ErrorInfo {
    std::int32_t code = 0;
    std::string message;

    friend bool operator==(const ErrorInfo&, const ErrorInfo&) = default;
};

}  // namespace cxutil
