/*
 * Raises the core's failures as exceptions: throwInvalidFormat builds its text and passes it on to
 * throwCoreError, which adds the category and the log level.
 */
#include "cxrecords/CoreError.h"

#include <fmt/format.h>

namespace cxcore {

void throwCoreError(CoreErrorType type, std::string message) {
    throw cxexception::CxException(kCoreErrorCategory, static_cast<std::uint32_t>(type),
                                   std::move(message), cxlog::Level::error);
}

void throwInvalidFormat(std::string_view label, std::string_view reason) {
    throwCoreError(CoreErrorType::InvalidInputUUID,
                   fmt::format("Invalid format of {} input. Reason: {}", label, reason));
}

}  // namespace cxcore
