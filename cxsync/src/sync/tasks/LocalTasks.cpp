/*
 * Builds the three tasks for changes found in the locker folder. Each create() hands its arguments
 * to a private constructor, which moves them into const fields before the task is shared. What may
 * still change afterwards sits behind a lock: the upload result of an added or modified item, and
 * the removed children of a deletion.
 */
#include "sync/tasks/LocalTasks.h"

#include <fmt/format.h>

#include <utility>

namespace cxsync {

namespace {

// A task's item was read without following it: a file or folder there is no link, and looking
// at it again would cost a status request through the mount for each file just hashed.
cxfs::RelativePath relate(const cxfs::FileInfo& item, const cxfs::AbsolutePath& lockerFolder) {
    if (item.isFile() || item.isDirectory()) {
        return cxfs::RelativePath::createForEntry(item.path, lockerFolder);
    }
    return cxfs::RelativePath::create(item.path, lockerFolder);
}

}  // namespace

// relative_path is computed from the field file_info, because the parameter has been moved from by
// then. This relies on file_info being declared before relative_path in the class, as fields are
// initialised in declaration order. Each task draws its own node id, so two tasks made for the
// same item have different ids.
AddLocalTask::AddLocalTask(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerFolder,
                           cxfs::FileInfo fileInfo, std::optional<Sha1> checksum_,
                           std::optional<UploadInfo> uploadInfo)
    : BaseSyncTask(lockerId),
      file_info(std::move(fileInfo)),
      checksum(std::move(checksum_)),
      relative_path(relate(file_info, lockerFolder)),
      node_id(cxuuid::makeUuidV4()),
      m_uploadInfo(std::move(uploadInfo)) {}

std::shared_ptr<AddLocalTask> AddLocalTask::create(const cxuuid::LockerID& lockerId,
                                                   const cxfs::AbsolutePath& lockerFolder,
                                                   cxfs::FileInfo fileInfo,
                                                   std::optional<Sha1> checksum,
                                                   std::optional<UploadInfo> uploadInfo) {
    // The constructor is private, so std::make_shared could not call it; new inside the class can.
    return std::shared_ptr<AddLocalTask>(new AddLocalTask(
        lockerId, lockerFolder, std::move(fileInfo), std::move(checksum), std::move(uploadInfo)));
}

std::string AddLocalTask::toString() const {
    // Leaves the node id out, unlike the describe() form the other tasks use.
    return fmt::format("AddLocal(path: '{}', file type: '{}')", cxfs::toUtf8(path().native()),
                       cxfs::getFileType(file_info.type));
}

ModifyLocalTask::ModifyLocalTask(const cxuuid::LockerID& lockerId,
                                 const cxfs::AbsolutePath& lockerFolder, cxfs::FileInfo fileInfo,
                                 std::optional<Sha1> checksum_, journal::FileRecord predecessor_,
                                 std::optional<UploadInfo> uploadInfo)
    : BaseSyncTask(lockerId),
      file_info(std::move(fileInfo)),
      checksum(std::move(checksum_)),
      predecessor(std::move(predecessor_)),
      relative_path(relate(file_info, lockerFolder)),
      m_uploadInfo(std::move(uploadInfo)) {}

std::shared_ptr<ModifyLocalTask> ModifyLocalTask::create(const cxuuid::LockerID& lockerId,
                                                         const cxfs::AbsolutePath& lockerFolder,
                                                         cxfs::FileInfo fileInfo,
                                                         std::optional<Sha1> checksum,
                                                         journal::FileRecord predecessor,
                                                         std::optional<UploadInfo> uploadInfo) {
    return std::shared_ptr<ModifyLocalTask>(
        new ModifyLocalTask(lockerId, lockerFolder, std::move(fileInfo), std::move(checksum),
                            std::move(predecessor), std::move(uploadInfo)));
}

std::string ModifyLocalTask::toString() const {
    return describe("ModifyLocal", cxfs::getFileType(file_info.type));
}

bool ModifyLocalTask::pathChanged() const {
    return path() != predecessor.path;
}

bool ModifyLocalTask::localIdChanged() const {
    // True, for instance, when a file was replaced by a new one under the same path: pathChanged()
    // is then false while the id differs from the recorded inode.
    return file_info.localId != predecessor.inode;
}

RemoveLocalTask::RemoveLocalTask(const cxuuid::LockerID& lockerId, journal::FileRecord predecessor_)
    : BaseSyncTask(lockerId), predecessor(std::move(predecessor_)) {}

std::shared_ptr<RemoveLocalTask> RemoveLocalTask::create(const cxuuid::LockerID& lockerId,
                                                         journal::FileRecord predecessor) {
    return std::shared_ptr<RemoveLocalTask>(new RemoveLocalTask(lockerId, std::move(predecessor)));
}

std::string RemoveLocalTask::toString() const {
    // The qualified name is needed: a plain toString would find the member function, which takes
    // no argument.
    return describe("RemoveLocal", cxsync::toString(predecessor.file_type));
}

void RemoveLocalTask::addRemovedChildren(const std::vector<journal::FileRecord>& children) {
    std::lock_guard lock(m_mutex);
    // Adds to what earlier calls stored, without looking for duplicates: two calls with 2 and 3
    // records leave 5.
    m_removedChildren.insert(m_removedChildren.end(), children.begin(), children.end());
}

std::vector<journal::FileRecord> RemoveLocalTask::removedChildren() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can read it while other threads append.
    return m_removedChildren;
}

}  // namespace cxsync
