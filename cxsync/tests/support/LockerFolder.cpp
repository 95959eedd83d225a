#include "support/LockerFolder.h"

#include <sys/mount.h>

#include <filesystem>
#include <stdexcept>

#include "sync/common/HiddenDirectories.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "tests/mount/ScopedMount.h"

namespace cxsync::test {

std::string volumeName(const testing::TestParamInfo<Volume>& info) {
    return info.param == Volume::Ext4 ? "Ext4" : "Mounted";
}

LockerFolder::LockerFolder(Volume volume, Databases databases) {
    if (volume == Volume::Ext4) {
        m_root = cxfs::AbsolutePath((m_dir / "locker").string());
        std::filesystem::create_directories(m_root.native());
        return;
    }
    m_key = lockerfs_test::randomKey();
    m_mount = std::make_unique<lockerfs_test::ScopedMount>((m_dir / "cipher").string(),
                                                           (m_dir / "mnt").string(), m_key);
    m_root = cxfs::AbsolutePath(m_mount->path());
    if (databases == Databases::OnRootDisk) {
        keepDatabasesOnRootDisk();
    }
}

void LockerFolder::remount() {
    if (!m_mount) {
        return;
    }
    detachDatabaseFolders();
    m_mount.reset();
    m_mount = std::make_unique<lockerfs_test::ScopedMount>((m_dir / "cipher").string(),
                                                           (m_dir / "mnt").string(), m_key);
}

void LockerFolder::keepDatabasesOnRootDisk() {
    if (!m_mount || !m_binds.empty()) {
        return;
    }
    for (const auto& name : {common::kCxSyncJournalDirectory, common::kCxSyncIconsDirectory}) {
        const auto target = (name == common::kCxSyncJournalDirectory)
                                ? common::createJournalsDirectory(m_root)
                                : common::createIconsDirectory(m_root);
        const auto source = m_dir / ("databases-" + name.utf8());
        std::filesystem::create_directories(source);
        if (::mount(source.c_str(), target.native().c_str(), nullptr, MS_BIND, nullptr) != 0) {
            throw std::runtime_error("cannot bind " + source.string() + " over " +
                                     target.utf8());
        }
        m_binds.push_back(target.utf8());
    }
}

void LockerFolder::detachDatabaseFolders() {
    for (auto it = m_binds.rbegin(); it != m_binds.rend(); ++it) {
        (void)::umount2(it->c_str(), MNT_DETACH);
    }
    m_binds.clear();
}

LockerFolder::~LockerFolder() {
    detachDatabaseFolders();
}

cxfs::AbsolutePath LockerFolder::operator/(const std::string& relative) const {
    return m_root / cxfs::RelativePath(relative);
}

void LockerFolder::writeFile(const std::string& relative, const std::string& content) const {
    const auto path = *this / relative;
    std::filesystem::create_directories(path.parent().native());
    cxtest::writeFile(path.native(), content);
}

void LockerFolder::makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories((*this / relative).native());
}

cxfs::AbsolutePath LockerFolder::journalFile(const cxuuid::LockerID& lockerId) const {
    return common::createJournalsDirectory(m_root) / journal::Journal::generateDbName(lockerId);
}

std::shared_ptr<journal::Journal> LockerFolder::openJournal(
    const cxuuid::LockerID& lockerId) const {
    return std::make_shared<journal::Journal>(journalFile(lockerId), lockerId);
}

std::shared_ptr<journal::DelayedJournal> LockerFolder::openDelayedJournal(
    const cxuuid::LockerID& lockerId) const {
    return std::make_shared<journal::DelayedJournal>(journalFile(lockerId), lockerId);
}

}  // namespace cxsync::test
