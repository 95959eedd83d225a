#pragma once

#include <variant>

#include "sync/tasks/TaskVariants.h"

namespace cxcore::sync {

// One task of a sync, of either side.
using TaskVariant = std::variant<cxsync::RemoteTaskVariant, cxsync::LocalTaskVariant>;

}  // namespace cxcore::sync
