#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"

namespace cxuuid {

// Bad UUID text (category 6). Never written to the log: callers probe texts with it.
class UuidException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        InvalidLength = 0,
        InvalidFormat = 1,
        InvalidByte = 2,
    };

    static constexpr std::uint8_t kCategory = 6;

    UuidException(ErrorCodes code, std::string message)
        : CxException(kCategory, code, std::move(message), cxlog::Level::off) {}
};

}  // namespace cxuuid
