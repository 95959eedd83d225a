#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cxfs/Path.h"
#include "cxutil/Progress.h"
#include "cxuuid/Uuid.h"

namespace cxsync {

// One item that changed on one side of a locker sync and is carried to the other. Tasks are made
// by their classes' create() and shared, never copied. Every field is fixed at construction
// (except the locked results of the local tasks), so tasks are read from any thread.
class BaseSyncTask {
public:
    virtual ~BaseSyncTask() = default;
    BaseSyncTask(const BaseSyncTask&) = delete;
    BaseSyncTask& operator=(const BaseSyncTask&) = delete;

    // Relative to the locker folder.
    virtual const cxfs::RelativePath& path() const = 0;
    virtual const cxuuid::NodeID& nodeId() const = 0;
    // The form every log line and error about the task uses.
    virtual std::string toString() const = 0;

    const cxuuid::LockerID locker_id;
    // Advanced by the file transfer.
    const std::shared_ptr<cxutil::Progress> progress;

protected:
    explicit BaseSyncTask(const cxuuid::LockerID& lockerId)
        : locker_id(lockerId), progress(cxutil::Progress::create()) {}

    // "<kind>(path: '..', file type: '..', node id: '..')"
    std::string describe(std::string_view kind, std::string_view fileType) const;
};

}  // namespace cxsync
