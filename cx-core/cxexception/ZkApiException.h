#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cxexception/CxException.h"

namespace zkapi {

// Every error of the vaults item library (category 3): code 300000 + type. Logged at error
// level when made; a missing message is an empty text.
class ZkApiException : public cxexception::CxException {
public:
    enum ErrorCodes : std::uint32_t {
        InvalidRecoveryKeySize = 1000,
        SignatureValidationFailed = 2000,
        ParsingError = 2001,
        KeyNotFound = 2002,
        FailedToReadTime = 3000,
        FailedToConvertTime = 3001,
        InvalidResponseCode = 4001,
        InvalidJsonString = 4002,
    };

    static constexpr std::uint8_t kCategory = 3;

    explicit ZkApiException(ErrorCodes code, std::optional<std::string> message = std::nullopt);
};

}  // namespace zkapi
