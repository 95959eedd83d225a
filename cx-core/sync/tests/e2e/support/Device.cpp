/*
 * Drives one locker copy through the life of a device. The constructor mounts it in scratch
 * folders under a random key, the file helpers work on the mounted plain view, and each sync call
 * hands a new context to the locker sync. Files and syncs both go through the mount point, so they
 * need a live mount. unmount() gives the place up to another process, and mount() serves the same
 * cipher folder with the same key again.
 */
#include "support/Device.h"

#include <algorithm>

#include "context/LockerData.h"
#include "cxfs/FileInfo.h"
#include "locker_sync/LockerSync.h"
#include "support/TempDir.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "tests/mount/ScopedMount.h"

namespace e2e {

// The member is kept by reference and must outlive the device. The place is built from the scratch
// folder's path, so m_dir has to stay declared before m_place.
Device::Device(const VaultsUser& member, const cxuuid::LockerID& locker)
    : m_member(member),
      m_locker(locker),
      m_place{m_dir.path() / "cipher", m_dir.path() / "mnt", lockerfs_test::randomKey()} {
    mount();
}

// The mount is the last member and therefore goes first, before the scratch folder it sits in.
Device::~Device() = default;

cxfs::AbsolutePath Device::root() const {
    return cxfs::AbsolutePath(m_place.mountPoint.string());
}

cxfs::AbsolutePath Device::operator/(const std::string& relative) const {
    return root() / cxfs::RelativePath(relative);
}

void Device::write(const std::string& relative, const std::string& content) const {
    const auto path = *this / relative;
    std::filesystem::create_directories(path.parent().native());
    cxtest::writeFile(path.native(), content);
}

std::string Device::read(const std::string& relative) const {
    return cxtest::readFile((*this / relative).native());
}

bool Device::exists(const std::string& relative) const {
    return std::filesystem::exists((*this / relative).native());
}

bool Device::offloaded(const std::string& relative) const {
    return cxfs::FileInfo::fromPath(*this / relative).isOffloaded();
}

// Walks up from each path until the parent is empty: "a/b/c.txt" gives "a/b", "a" and the path
// itself. The set folds folders shared by several paths.
std::set<std::string> withFolders(const std::vector<std::string>& paths) {
    std::set<std::string> entries;
    for (const auto& path : paths) {
        for (auto folder = cxfs::RelativePath(path).parent(); !folder.empty();
             folder = folder.parent()) {
            entries.insert(folder.utf8());
        }
        entries.insert(path);
    }
    return entries;
}

std::vector<std::string> Device::entries() const {
    std::vector<std::string> found;
    const std::filesystem::path base = m_place.mountPoint;
    for (auto it = std::filesystem::recursive_directory_iterator(base);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto relative = it->path().lexically_relative(base).string();
        if (relative == cxsync::common::kCxSyncHiddenDirectory.utf8()) {
            // Without this the iterator would skip the hidden folder itself but still descend into
            // it and list the journals.
            it.disable_recursion_pending();
            continue;
        }
        found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::shared_ptr<cxcore::sync::LockerData> Device::context() const {
    return std::make_shared<cxcore::sync::LockerData>(m_locker, root(), m_member.account,
                                                      m_member.vaults, m_member.cloud);
}

cxcore::SyncResult Device::sync() const {
    return cxcore::sync::lockerSync(m_member.cloud, context(), nullptr);
}

cxcore::SyncResultWithLoad Device::syncLoading(const std::vector<std::string>& relatives) const {
    const auto data = context();
    std::vector<std::string> nodes;
    for (const auto& relative : relatives) {
        // A path without a journal record is dropped silently, so the caller sees it in neither
        // result list. The lookup and the sync share one context.
        if (const auto record = data->getJournal()->get_file_record(cxfs::RelativePath(relative))) {
            nodes.push_back(record->node_id.toString());
        }
    }
    return cxcore::sync::lockerSyncWithLoad(m_member.cloud, data, nullptr, nodes, {});
}

cxcore::SyncResult Device::syncForce(const std::vector<std::string>& revert) const {
    return cxcore::sync::lockerSyncForce(m_member.cloud, context(), nullptr, revert);
}

// One sync runs whatever `attempts` is; the default of 4 allows three more. The last result may
// still be unclean, so the caller has to check it.
cxcore::SyncResult Device::settle(int attempts) const {
    auto result = sync();
    const auto clean = [](const cxcore::SyncResult& r) {
        return r.syncCompleted && std::none_of(r.files.begin(), r.files.end(),
                                               [](const auto& file) { return file.error; });
    };
    for (int i = 1; i < attempts && !clean(result); ++i) {
        result = sync();
    }
    return result;
}

void Device::unmount() {
    m_mount.reset();
}

// The new mount is made before the assignment drops an old one, so call unmount() first when the
// locker is still mounted.
void Device::mount() {
    m_mount = std::make_unique<MountedLocker>(m_place);
}

}  // namespace e2e
