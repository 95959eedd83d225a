#include "sync/CxSyncException.h"

#include <utility>

namespace cxsync {

CxSyncException::CxSyncException(std::uint32_t type, std::optional<std::string> message)
    : cxexception::CxException(kCategory, type, std::move(message), cxlog::Level::error) {}

}  // namespace cxsync
