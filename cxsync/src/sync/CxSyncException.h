#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cxexception/CxException.h"

namespace cxsync {

// Errors of the sync engine: category 4, code 400000 + type. Logged at error level when made.
class CxSyncException : public cxexception::CxException {
public:
    static constexpr std::uint8_t kCategory = 4;

    explicit CxSyncException(std::uint32_t type, std::optional<std::string> message = std::nullopt);
};

}  // namespace cxsync
