#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "cxexception/CxCoreException.h"
#include "cxutils/FileSystemCheck.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using cxcore::CxCoreException;

struct NameCase {
    const char* linuxType;
    const char* name;
};

class FileSystemNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileSystemNameTest, LinuxTypeMapsToTheNameOfTheList) {
    EXPECT_EQ(cxcore::fileSystemName(GetParam().linuxType), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Types, FileSystemNameTest,
                         ::testing::Values(NameCase{"fuse.lockerfs", "vexofs"},
                                           NameCase{"overlay", "overlayfs"},
                                           NameCase{"ext4", "ext4"}, NameCase{"tmpfs", "tmpfs"},
                                           NameCase{"fuse.sshfs", "fuse.sshfs"}, NameCase{"", ""}));

TEST(FileSystemCheck, RootDiskFolderIsExt4AndPasses) {
    cxtest::TempDir dir;
    const cxfs::AbsolutePath path(dir.path());
    const auto result = cxcore::isSupportedFileSystem(path, cxcore::kSupportedFilesystems);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::make_pair(true, std::string("ext4")));
    cxtest::LogCapture log({"utils"});
    EXPECT_NO_THROW(cxcore::checkFileSystem(path));
    EXPECT_NE(log.text().find("Sync will be executed on the filesystem 'ext4' (supported)."),
              std::string::npos);
}

TEST(FileSystemCheck, EmptyListMatchesNothing) {
    cxtest::TempDir dir;
    const auto result = cxcore::isSupportedFileSystem(cxfs::AbsolutePath(dir.path()), {});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    EXPECT_EQ(result->second, "ext4");
}

TEST(FileSystemCheck, MountedLockerIsVexofsAndPasses) {
    cxsync::test::LockerFolder folder(cxsync::test::Volume::Mounted);
    const auto result = cxcore::isSupportedFileSystem(folder.root(), cxcore::kSupportedFilesystems);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::make_pair(true, std::string("vexofs")));
    EXPECT_NO_THROW(cxcore::checkFileSystem(folder.root()));
}

// An overlay mount of our own, taken down again however the test ends.
class OverlayMount {
public:
    explicit OverlayMount(const std::filesystem::path& base) : m_target(base / "merged") {
        for (const auto* name : {"lower", "upper", "work", "merged"}) {
            std::filesystem::create_directory(base / name);
        }
        const auto options = "lowerdir=" + (base / "lower").string() +
                             ",upperdir=" + (base / "upper").string() +
                             ",workdir=" + (base / "work").string();
        m_mounted = ::mount("overlay", m_target.c_str(), "overlay", 0, options.c_str()) == 0;
        m_error = m_mounted ? 0 : errno;
    }
    ~OverlayMount() {
        if (m_mounted) {
            ::umount2(m_target.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }
    const std::filesystem::path& target() const { return m_target; }

private:
    std::filesystem::path m_target;
    bool m_mounted = false;
    int m_error = 0;
};

TEST(FileSystemCheck, OverlayIsOverlayfsAndPasses) {
    cxtest::TempDir dir;
    OverlayMount overlay(dir.path());
    if (!overlay.mounted()) {
        GTEST_SKIP() << "overlay cannot be mounted here: " << std::strerror(overlay.error());
    }
    const cxfs::AbsolutePath path(overlay.target());
    const auto result = cxcore::isSupportedFileSystem(path, cxcore::kSupportedFilesystems);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::make_pair(true, std::string("overlayfs")));
    EXPECT_NO_THROW(cxcore::checkFileSystem(path));
}

TEST(FileSystemCheck, UnsupportedFileSystemFailsWith706000) {
    // /proc is always mounted and never a place for a locker.
    const cxfs::AbsolutePath proc("/proc");
    EXPECT_CX_THROW(cxcore::checkFileSystem(proc), CxCoreException, 6000,
                    "The filesystem 'proc' at path '/proc' is not supported by Cofferix.");
}

TEST(FileSystemCheck, FolderThatCannotBeAskedFailsWith706001) {
    cxtest::TempDir dir;
    const cxfs::AbsolutePath missing(dir.path() / "gone");
    cxtest::LogCapture log({"utils"});
    EXPECT_FALSE(cxcore::isSupportedFileSystem(missing, cxcore::kSupportedFilesystems));
    EXPECT_CX_THROW(cxcore::checkFileSystem(missing), CxCoreException, 6001,
                    "For path '" + missing.utf8() + "' the filesystem can not be detect.");
    EXPECT_NE(log.text().find("Failed to query storage info on '" + missing.utf8() + "'!"),
              std::string::npos);
}

}  // namespace
