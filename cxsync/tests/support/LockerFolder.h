#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"
#include "support/TempDir.h"

namespace lockerfs_test {
class ScopedMount;
}

namespace cxsync::journal {
class DelayedJournal;
class Journal;
}  // namespace cxsync::journal

namespace cxsync::test {

// Where a test's locker folder lives: a plain folder on the root disk, or the plain view of a
// freshly mounted locker.
enum class Volume { Ext4, Mounted };

std::string volumeName(const testing::TestParamInfo<Volume>& info);

// A locker folder for one test. A mounted one is always unmounted when the folder goes, also when
// the test failed half-way.
class LockerFolder {
public:
    explicit LockerFolder(Volume volume);
    ~LockerFolder();
    LockerFolder(const LockerFolder&) = delete;
    LockerFolder& operator=(const LockerFolder&) = delete;

    const cxfs::AbsolutePath& root() const noexcept { return m_root; }
    cxfs::AbsolutePath operator/(const std::string& relative) const;

    // Creates the file (and missing folders) with the content; the folder form creates folders.
    void writeFile(const std::string& relative, const std::string& content) const;
    void makeDirectory(const std::string& relative) const;

    // A journal for the locker in its ".cxsync/journals" folder, where sync keeps it.
    std::shared_ptr<journal::Journal> openJournal(const cxuuid::LockerID& lockerId) const;
    // The delayed journal on the same file, as the sync context opens it beside the journal.
    std::shared_ptr<journal::DelayedJournal> openDelayedJournal(
        const cxuuid::LockerID& lockerId) const;

    // Unmounts a mounted locker and mounts it again with the same key; nothing on ext4.
    void remount();

    // Where the locker's journal file is (its folder made when missing).
    cxfs::AbsolutePath journalFile(const cxuuid::LockerID& lockerId) const;

    // The encrypted file holding the plain file at `path` of a mounted locker. Throws
    // std::runtime_error on ext4 or when none does.
    std::filesystem::path cipherFileOf(const cxfs::AbsolutePath& path) const;

private:

    cxtest::TempDir m_dir;
    std::vector<std::uint8_t> m_key;
    std::unique_ptr<lockerfs_test::ScopedMount> m_mount;
    cxfs::AbsolutePath m_root;
};

// Value-parameterised fixtures over both volumes.
class LockerFolderTest : public testing::TestWithParam<Volume> {
protected:
    LockerFolder m_folder{GetParam()};
};

}  // namespace cxsync::test
