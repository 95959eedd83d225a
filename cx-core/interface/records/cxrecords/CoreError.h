#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxcore {

// Failures of the core records' checks, in the core's error category (7) and with its type
// numbers, so callers see the same codes and texts as for every other core failure.
enum class CoreErrorType : std::uint32_t {
    InvalidInputUUID = 1008,  // also a malformed key pair: "Invalid format of {} input. ..."
    B2BKeysNotProvided = 2025,
    InvalidShareRole = 2034,
};

inline constexpr std::uint8_t kCoreErrorCategory = 7;

// Raises a cxexception::CxException of category 7 with the type and message, logged at error
// level when made.
[[noreturn]] void throwCoreError(CoreErrorType type, std::string message);

// "Invalid format of <label> input. Reason: <reason>" (type 1008).
[[noreturn]] void throwInvalidFormat(std::string_view label, std::string_view reason);

}  // namespace cxcore
