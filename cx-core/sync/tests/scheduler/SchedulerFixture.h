#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/LockerData.h"
#include "cxfs/FileInfo.h"
#include "reconciler/Reconciler.h"
#include "support/LockerFolder.h"
#include "support/SyncUser.h"
#include "sync/tasks/TaskVariants.h"
#include "transfer/FileTransaction.h"

namespace cxcore::sync::test {

using cxsync::test::Volume;

// The context of a locker whose user holds the given role. The emulator's sharing needs a
// second, signing identity; the role is the only thing the scheduler reads of it.
class RoleContext : public LockerData {
public:
    RoleContext(ShareRole role, const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& folder,
                const synctest::SyncUser& user)
        : LockerData(lockerId, folder, user.account, user.vaults, user.cloud), m_role(role) {}
    ShareRole shareRole() const override { return m_role; }

private:
    ShareRole m_role;
};

// The real persistence steps, each call written to the log as "<step>:<path>"; a path can be
// made to fail or to ask for a rerun.
class RecordingReconciler : public Reconciler {
public:
    explicit RecordingReconciler(std::vector<std::string>& log) : m_log(log) {}

    bool persistToFilesystem(const cxfs::AbsolutePath& lockerPath, cxsync::RemoteTaskVariant task,
                             bool readOnly,
                             std::shared_ptr<cxsync::journal::Journal> journal) override;
    bool persistToTreeMetaData(cxsync::LocalTaskVariant task,
                               std::shared_ptr<LockerData> lockerData) override;
    bool handleMissingWritePermission(const cxfs::AbsolutePath& lockerPath,
                                      cxsync::LocalTaskVariant task,
                                      std::shared_ptr<LockerData> lockerData) override;

    std::set<std::string> failOn;
    std::set<std::string> rerunOn;
    std::vector<bool> readOnlyFlags;

private:
    bool rerunUnless(const std::string& path, bool result);

    std::vector<std::string>& m_log;
};

// The real transfers, logged as "pull:<path>" and "push:<path>"; a path can be made to fail.
class RecordingTransaction : public FileTransaction {
public:
    RecordingTransaction(std::vector<std::string>& log, std::shared_ptr<LockerData> lockerData,
                         std::shared_ptr<cxcs::CloudStorageApi> cloud)
        : FileTransaction(std::move(lockerData), std::move(cloud)), m_log(log) {}

    void pullFile(const cxfs::AbsolutePath& lockerPath,
                  const std::shared_ptr<cxsync::UpdateRemoteTask>& task) override;
    void pushFile(const cxfs::AbsolutePath& lockerPath,
                  const std::shared_ptr<cxsync::AddLocalTask>& task) override;
    void pushFile(const cxfs::AbsolutePath& lockerPath,
                  const std::shared_ptr<cxsync::ModifyLocalTask>& task) override;

    std::set<std::string> failOn;
    // These fail with an exception that is not the core's.
    std::set<std::string> failForeignOn;

private:
    void record(const std::string& step, const std::string& path);

    std::vector<std::string>& m_log;
};

// A locker of the emulator whose tree holds the folders "old" and "old2" (recorded in the journal,
// gone from disk: local removals) on a locker folder of either volume, with the tasks of a sync.
class SchedulerFixture : public testing::TestWithParam<Volume> {
protected:
    SchedulerFixture();

    std::shared_ptr<LockerData> context(ShareRole role = ShareRole::owner);

    cxsync::RemoteTaskVariant remoteFolder(const std::string& path) const;
    cxsync::RemoteTaskVariant remoteFile(const std::string& path) const;
    // A folder on disk and in the journal that the remote side removed.
    cxsync::RemoteTaskVariant remoteRemoval(const std::string& path) const;
    cxsync::LocalTaskVariant localFolder(const std::string& path) const;
    cxsync::LocalTaskVariant localFile(const std::string& path, const std::string& content) const;
    // "old" or "old2".
    cxsync::LocalTaskVariant localRemoval(const std::string& path) const;

    bool exists(const std::string& path) const;

    cxsync::test::LockerFolder m_folder{GetParam()};
    synctest::SyncUser m_user;
    cxsync::TreeMetadataNode m_old;
    cxsync::TreeMetadataNode m_old2;
    cxuuid::LockerID m_locker;
    std::shared_ptr<LockerData> m_context;
    std::vector<std::string> m_log;
    std::shared_ptr<RecordingReconciler> m_reconciler;
    std::shared_ptr<RecordingTransaction> m_transaction;
};

}  // namespace cxcore::sync::test
