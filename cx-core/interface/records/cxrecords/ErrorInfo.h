#pragma once

// The failure of a core operation: the error record of every operation.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cxcore {

struct ErrorInfo {
    ErrorInfo(std::int32_t code, std::string message) : code(code), message(std::move(message)) {}

    std::int32_t code;
    std::string message;
};

}  // namespace cxcore
