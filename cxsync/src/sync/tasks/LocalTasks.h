#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cxfs/FileInfo.h"
#include "sync/Types.h"
#include "sync/journal/Records.h"
#include "sync/tasks/BaseSyncTask.h"
#include "sync/tasks/UploadInfo.h"

namespace cxsync {

// A new item in the locker folder; it gets a fresh random node id.
class AddLocalTask final : public BaseSyncTask {
public:
    // Throws cxfs::FilesystemException when the item does not lie inside `lockerFolder`.
    static std::shared_ptr<AddLocalTask> create(const cxuuid::LockerID& lockerId,
                                                const cxfs::AbsolutePath& lockerFolder,
                                                cxfs::FileInfo fileInfo,
                                                std::optional<Sha1> checksum,
                                                std::optional<UploadInfo> uploadInfo);

    const cxfs::RelativePath& path() const override { return relative_path; }
    const cxuuid::NodeID& nodeId() const override { return node_id; }
    std::string toString() const override;

    // Under the task's lock: a later result replaces an earlier one.
    void setUploadInfo(UploadInfo info) { m_uploadInfo.set(std::move(info)); }
    std::optional<UploadInfo> uploadInfo() const { return m_uploadInfo.get(); }

    const cxfs::FileInfo file_info;
    const std::optional<Sha1> checksum;
    const cxfs::RelativePath relative_path;
    const cxuuid::NodeID node_id;

private:
    AddLocalTask(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerFolder,
                 cxfs::FileInfo fileInfo, std::optional<Sha1> checksum,
                 std::optional<UploadInfo> uploadInfo);

    UploadInfoSlot m_uploadInfo;
};

// An item whose content, name or place changed; it keeps the node id of its journal record.
class ModifyLocalTask final : public BaseSyncTask {
public:
    // Throws cxfs::FilesystemException when the item does not lie inside `lockerFolder`.
    static std::shared_ptr<ModifyLocalTask> create(const cxuuid::LockerID& lockerId,
                                                   const cxfs::AbsolutePath& lockerFolder,
                                                   cxfs::FileInfo fileInfo,
                                                   std::optional<Sha1> checksum,
                                                   journal::FileRecord predecessor,
                                                   std::optional<UploadInfo> uploadInfo);

    const cxfs::RelativePath& path() const override { return relative_path; }
    const cxuuid::NodeID& nodeId() const override { return predecessor.node_id; }
    std::string toString() const override;

    void setUploadInfo(UploadInfo info) { m_uploadInfo.set(std::move(info)); }
    std::optional<UploadInfo> uploadInfo() const { return m_uploadInfo.get(); }

    // Exact, letter case included.
    bool pathChanged() const;
    bool localIdChanged() const;

    const cxfs::FileInfo file_info;
    const std::optional<Sha1> checksum;
    const journal::FileRecord predecessor;
    const cxfs::RelativePath relative_path;

private:
    ModifyLocalTask(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerFolder,
                    cxfs::FileInfo fileInfo, std::optional<Sha1> checksum,
                    journal::FileRecord predecessor, std::optional<UploadInfo> uploadInfo);

    UploadInfoSlot m_uploadInfo;
};

// An item deleted from the locker folder.
class RemoveLocalTask final : public BaseSyncTask {
public:
    static std::shared_ptr<RemoveLocalTask> create(const cxuuid::LockerID& lockerId,
                                                   journal::FileRecord predecessor);

    const cxfs::RelativePath& path() const override { return predecessor.path; }
    const cxuuid::NodeID& nodeId() const override { return predecessor.node_id; }
    std::string toString() const override;

    // Under the task's lock: appended in call order.
    void addRemovedChildren(const std::vector<journal::FileRecord>& children);
    std::vector<journal::FileRecord> removedChildren() const;

    const journal::FileRecord predecessor;

private:
    RemoveLocalTask(const cxuuid::LockerID& lockerId, journal::FileRecord predecessor);

    mutable std::mutex m_mutex;
    std::vector<journal::FileRecord> m_removedChildren;
};

using AddLocalTaskPtr = std::shared_ptr<AddLocalTask>;
using ModifyLocalTaskPtr = std::shared_ptr<ModifyLocalTask>;
using RemoveLocalTaskPtr = std::shared_ptr<RemoveLocalTask>;

}  // namespace cxsync
