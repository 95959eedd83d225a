#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "sync/tasks/LocalTasks.h"
#include "sync/tasks/RemoteTasks.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcore::sync {

class LockerData;

// The one gateway of a sync for file content: remote file tasks are pulled through it, local
// file tasks pushed. One per sync, shared by the scheduler; errors as transformFile and pushFile
// raise them.
class FileTransaction {
public:
    static std::shared_ptr<FileTransaction> create(
        std::shared_ptr<LockerData> lockerData,
        std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi);
    virtual ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // On the direct journal (remote tasks run before the delayed journal's transaction).
    virtual void pullFile(const cxfs::AbsolutePath& lockerPath,
                          const std::shared_ptr<cxsync::UpdateRemoteTask>& task);
    virtual void pushFile(const cxfs::AbsolutePath& lockerPath,
                          const std::shared_ptr<cxsync::AddLocalTask>& task);
    virtual void pushFile(const cxfs::AbsolutePath& lockerPath,
                          const std::shared_ptr<cxsync::ModifyLocalTask>& task);

protected:
    FileTransaction(std::shared_ptr<LockerData> lockerData,
                    std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi);

private:
    std::shared_ptr<LockerData> m_lockerData;
    std::shared_ptr<cxcs::CloudStorageApi> m_cloudStorageApi;
};

}  // namespace cxcore::sync
