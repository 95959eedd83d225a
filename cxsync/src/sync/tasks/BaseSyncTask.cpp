/*
 * Builds the common text form of a task from the path() and nodeId() that its concrete class
 * supplies.
 */
#include "sync/tasks/BaseSyncTask.h"

#include <fmt/format.h>

namespace cxsync {

std::string BaseSyncTask::describe(std::string_view kind, std::string_view fileType) const {
    return fmt::format("{}(path: '{}', file type: '{}', node id: '{}')", kind,
                       cxfs::toUtf8(path().native()), fileType, nodeId().toString());
}

}  // namespace cxsync
