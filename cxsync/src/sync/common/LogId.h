#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "cxexception/CxException.h"
#include "cxlog/Log.h"
#include "sync/journal/Records.h"

namespace cxsync {

// Names inside a locker are secret: above debug level the log names an entry by its tree node id,
// or by its local id (inode) while it has no record, and withholds the name when it has neither.
inline std::string logId(const std::optional<journal::FileRecord>& record,
                         std::optional<LocalFileId> localId = std::nullopt) {
    if (record) {
        return "node " + record->node_id.toString();
    }
    if (localId) {
        return "local id " + std::to_string(localId->get());
    }
    return "name withheld";
}

// Ties an id of the log back to its path for a debug run; debug is off by default.
inline void logPathOf(std::string_view category, std::string_view id, std::string_view path) {
    cxlog::log(cxlog::Level::debug, category, "{} is '{}'", id, path);
}

// The kind of an error without its text, which may carry paths: "Error CC-TTTTT" for the core's
// errors.
inline std::string errorKind(const std::exception& error) {
    if (const auto* core = dynamic_cast<const cxexception::CxException*>(&error)) {
        return cxexception::CxException::generateErrorMessage(core->errorCategory(),
                                                              core->errorType(), std::nullopt);
    }
    return "unexpected error";
}

}  // namespace cxsync
