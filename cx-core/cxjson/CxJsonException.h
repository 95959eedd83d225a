#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxjson {

// A malformed service response or record (category 10), logged at error level when built.
// Codes from 1003 on name the missing member (see keys::jsonKeyToErrorCode); codes from 2000
// on belong to the records of other areas.
class CxJsonException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        InvalidDatatype = 1000,
        EmptyJson = 1001,
        InvalidJson = 1002,
        // A missing member whose key has no row in the key table.
        UnlistedFieldMissing = 1099,
    };

    static constexpr std::uint8_t kCategory = 10;

    CxJsonException(std::uint32_t code, std::string message)
        : CxException(kCategory, code, std::move(message), cxlog::Level::error) {}
};

}  // namespace cxjson
