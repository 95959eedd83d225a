#include "sync/CxSyncException.h"

#include <utility>

namespace cxsync {

CxSyncException::CxSyncException(std::uint32_t type, std::optional<std::string> message)
    : cxexception::CxException(kCategory, type, std::move(message), cxlog::Level::error) {}

CxSyncException::CxSyncException(SyncErrorType type, std::string message)
    : CxSyncException(static_cast<std::uint32_t>(type), std::move(message)) {}

}  // namespace cxsync
