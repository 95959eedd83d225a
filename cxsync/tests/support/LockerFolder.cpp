/*
 * Sets up a locker folder inside a temporary directory, either as a plain folder or as the mounted
 * view of a cipher folder, and opens journals in it. The constructor fixes m_root, and the path
 * helpers build on it. A null m_mount marks the plain case, which remount and cipherFileOf check
 * first.
 */
#include "support/LockerFolder.h"

#include <filesystem>
#include <stdexcept>

#include "support/CipherFile.h"

#include "sync/common/HiddenDirectories.h"
#include "sync/journal/DelayedJournal.h"
#include "sync/journal/Journal.h"
#include "tests/mount/ScopedMount.h"

namespace cxsync::test {

// GoogleTest appends this to the test names, so it must be unique per volume and contain no spaces
// or punctuation.
std::string volumeName(const testing::TestParamInfo<Volume>& info) {
    return info.param == Volume::Ext4 ? "Ext4" : "Mounted";
}

LockerFolder::LockerFolder(Volume volume) {
    if (volume == Volume::Ext4) {
        m_root = cxfs::AbsolutePath((m_dir / "locker").string());
        std::filesystem::create_directories(m_root.native());
        return;
    }
    // Kept in a member because remount has to open the same cipher folder with the same key.
    m_key = lockerfs_test::randomKey();
    m_mount = std::make_unique<lockerfs_test::ScopedMount>((m_dir / "cipher").string(),
                                                           (m_dir / "mnt").string(), m_key);
    m_root = cxfs::AbsolutePath(m_mount->path());
}

void LockerFolder::remount() {
    if (!m_mount) {
        return;
    }
    // The old mount must go first: make_unique builds the new one before the assignment would
    // destroy the old, and both use the same mount directory. That path stays the same, so m_root
    // remains valid.
    m_mount.reset();
    m_mount = std::make_unique<lockerfs_test::ScopedMount>((m_dir / "cipher").string(),
                                                           (m_dir / "mnt").string(), m_key);
}

// Defaulted here, where ScopedMount is a complete type. Members are destroyed in reverse order, so
// the mount goes before m_dir, which contains its directories.
LockerFolder::~LockerFolder() = default;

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

std::filesystem::path LockerFolder::cipherFileOf(const cxfs::AbsolutePath& path) const {
    if (!m_mount) {
        throw std::runtime_error("no cipher file for " + path.utf8());
    }
    // The qualifier selects the free function; the bare name would find this member.
    return test::cipherFileOf(m_dir / "cipher", path.native());
}

cxfs::AbsolutePath LockerFolder::journalFile(const cxuuid::LockerID& lockerId) const {
    // Both open functions take their path from here, so for one locker id they share a file.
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
