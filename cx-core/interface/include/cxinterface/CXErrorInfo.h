#pragma once

// The failure of a core operation: the error record of every operation.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CXErrorInfo {
    CXErrorInfo(std::int32_t code, std::string message) : code(code), message(std::move(message)) {}

    std::string description() const;

    std::int32_t code;
    std::string message;
};
