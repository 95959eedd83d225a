/*
 * Checks the temporary folder that FileSandbox creates on construction and deletes with its
 * content on destruction, then the helpers that work on paths relative to it. The tests of the
 * life cycle build sandboxes in inner scopes or in a child process, so that they can look at the
 * disk after the destructor has run. The tests of the helpers share a fixture that holds one
 * sandbox. One test needs root, because it drops to an unprivileged user to see that deletion does
 * not rely on root's rights.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "FsFixtures.h"
#include "cxfs/FileSandbox.h"
#include "cxfs/FilesystemException.h"

namespace cxfs {
namespace {

using E = FilesystemException;

// Looks at the entry itself without following a link, so a dangling link counts as existing. With
// the error code a failed lookup gives false instead of an exception.
bool exists(const AbsolutePath& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path.native(), ec));
}

TEST(FileSandbox, IsAPrivateFolderRemovedWithItsContent) {
    // Declared outside the block because the path is still needed when the sandbox is gone.
    AbsolutePath folder;
    {
        FileSandbox sandbox;
        folder = sandbox.path();
        struct stat status {};
        ASSERT_EQ(::stat(folder.native().c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The mask drops the file type and keeps the permission bits together with setuid, setgid
        // and sticky, so the mode must be exactly 0700.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        // The temporary directory may be reached through a link; the sandbox is expected to report
        // the resolved path.
        EXPECT_EQ(folder.parent(),
                  AbsolutePath(std::filesystem::canonical(std::filesystem::temp_directory_path())));
        EXPECT_TRUE(std::regex_match(folder.filename().utf8(), std::regex("cxSandbox-97[0-9]{6}")));

        sandbox.createDirectory(RelativePath("sub"));
        sandbox.createFile(RelativePath("sub/a"), std::string("text"));
        // Both entries lose their write permission only after they are filled. For an ordinary
        // user a folder with mode 0500 refuses the deletion of its entries, so the destructor must
        // cope with such a folder.
        sandbox.createFile(RelativePath("locked"), std::string("read only"));
        ::chmod((folder / Filename("locked")).native().c_str(), 0400);
        ::chmod((folder / Filename("sub")).native().c_str(), 0500);
    }
    EXPECT_FALSE(exists(folder));
}

TEST(FileSandbox, TwoSandboxesInOneParentAreApart) {
    testing::ScratchFolder scratch;
    FileSandbox first(std::string("mig"), scratch.path());
    // The first sandbox is still alive, so the same base name and parent must lead to another
    // folder.
    FileSandbox second(std::string("mig"), scratch.path());
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent(), scratch.path());
    EXPECT_TRUE(std::regex_match(first.path().filename().utf8(), std::regex("mig-97[0-9]{6}")));
    EXPECT_TRUE(exists(first.path()));
    EXPECT_TRUE(exists(second.path()));
}

TEST(FileSandbox, CandidateNames) {
    const AbsolutePath parent("/tmp/x");
    // The number after the base name starts with 97 plus the count: 97 in the names of the
    // sandboxes above, 97 + 25 = 122 here.
    const auto last = FileSandbox::generateTemporaryPath(parent, std::string("b"), 25);
    EXPECT_TRUE(std::regex_match(last.utf8(), std::regex("/tmp/x/b-122[0-9]{6}")));
    try {
        // 26 is the first count refused and 25 the last accepted. The mistake is reported as
        // std::invalid_argument, not as a FilesystemException.
        FileSandbox::generateTemporaryPath(parent, std::nullopt, 26);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "count should not be higher then 26");
    }
    try {
        // A slash in the base name would point into another folder, so it is refused with the code
        // of an invalid file name.
        FileSandbox::generateTemporaryPath(parent, std::string("a/b"), 0);
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::InvalidFilename);
    }
}

TEST(FileSandbox, MissingParentFails) {
    testing::ScratchFolder scratch;
    try {
        // The constructor does not create a missing parent.
        FileSandbox sandbox(std::nullopt, scratch / "missing");
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::CreateDirectoryFailed);
    }
}

TEST(FileSandbox, RemovesReadOnlyFoldersAlsoWithoutPrivileges) {
    // Root ignores the permission bits of folders, so the deletion has to be tried as another
    // user, and switching to one takes root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to switch to an unprivileged user in a child";
    }
    testing::ScratchFolder scratch;
    const auto parent = scratch.makeFolder("parent");
    // The child creates its sandbox in this folder and so must own it. The chmod after it gives
    // other users the right to pass through the scratch folder on the way there.
    ASSERT_EQ(::chown(parent.native().c_str(), testing::kNobody, testing::kNobody), 0);
    ::chmod(scratch.path().native().c_str(), 0755);
    // The sandbox is a local of the lambda, so its destructor runs in the child, as nobody, before
    // the child exits. The parent process then finds the folder empty.
    ASSERT_EQ(testing::runAsNobody([&] {
                  FileSandbox sandbox(std::nullopt, parent);
                  sandbox.createDirectory(RelativePath("ro"));
                  sandbox.createFile(RelativePath("ro/f"), std::string("x"));
                  ::chmod((sandbox.path() / RelativePath("ro")).native().c_str(), 0500);
                  return 0;
              }),
              0);
    EXPECT_TRUE(std::filesystem::is_empty(parent.native()));
}

// GoogleTest builds a new fixture object for every test, so each test starts with an empty sandbox
// of its own.
class SandboxFiles : public ::testing::Test {
protected:
    FileSandbox m_sandbox;
};

TEST_F(SandboxFiles, CreateFileWithoutTextIsEmpty) {
    const auto info = m_sandbox.createFile(RelativePath("empty"));
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size, TypeFileSize(0));
    EXPECT_EQ(info.path, m_sandbox.path() / Filename("empty"));
}

TEST_F(SandboxFiles, FileInAMissingFolderShowsInItsRecord) {
    try {
        // The missing folder "no" is not created along the way.
        m_sandbox.createFile(RelativePath("no/such"), std::string("x"));
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::FileNotFound);
    }
}

TEST_F(SandboxFiles, GeneratedData) {
    // The same size gives the same data, so a test can compute the expected content of a file
    // again instead of keeping it.
    const auto data = FileSandbox::generateNonRandomData(100);
    EXPECT_EQ(data, FileSandbox::generateNonRandomData(100));
    EXPECT_EQ(data.size(), 100u);
    // Taken as unsigned char because bytes above 127 would be negative in a signed char and fail
    // the lower bound.
    for (unsigned char byte : data + FileSandbox::generateRandomData(1000)) {
        EXPECT_GE(byte, 32);
        EXPECT_LE(byte, 254);
    }
    EXPECT_NE(FileSandbox::generateRandomData(64), FileSandbox::generateRandomData(64));
}

TEST_F(SandboxFiles, Conveniences) {
    EXPECT_TRUE(m_sandbox.isEmpty());
    m_sandbox.createDirectory(RelativePath("d"));
    // The overload with a number fills the file with the non-random data of that size, as the
    // comparison below shows.
    EXPECT_EQ(m_sandbox.createFile(RelativePath("d/sized"), 300).size, TypeFileSize(300));
    EXPECT_EQ(m_sandbox.createRandomFile(RelativePath("r"), 10).size, TypeFileSize(10));
    EXPECT_EQ(m_sandbox.modifyFile(RelativePath("r"), "abc").size, TypeFileSize(3));
    EXPECT_EQ(m_sandbox.modifyFileRandomly(RelativePath("r"), 5000).size, TypeFileSize(5000));

    const auto content = m_sandbox.read(RelativePath("d/sized"));
    const auto expected = FileSandbox::generateNonRandomData(300);
    // Must stop the test on a mismatch, because memcmp below would read past the end of a shorter
    // content.
    ASSERT_EQ(content.size(), expected.size());
    EXPECT_EQ(std::memcmp(content.data(), expected.data(), expected.size()), 0);
    EXPECT_EQ(m_sandbox.read(RelativePath("r")).size(), 5000u);
    // A missing file reads as empty content, so this result alone does not tell it from an empty
    // file.
    EXPECT_TRUE(m_sandbox.read(RelativePath("missing")).empty());

    EXPECT_TRUE(m_sandbox.containsDirectory(RelativePath("d")));
    EXPECT_TRUE(m_sandbox.containsFile(RelativePath("d/sized")));
    EXPECT_FALSE(m_sandbox.containsFile(RelativePath("d")));
    EXPECT_TRUE(m_sandbox.contains(RelativePath("r")));
    // Entries in subfolders count too: d, d/sized and r.
    EXPECT_EQ(m_sandbox.entryCount(), 3u);

    const auto moved = m_sandbox.rename(RelativePath("r"), RelativePath("d/r2"));
    EXPECT_EQ(moved, m_sandbox.path() / RelativePath("d/r2"));
    EXPECT_FALSE(m_sandbox.contains(RelativePath("r")));
    EXPECT_THAT(m_sandbox.debugList(), ::testing::HasSubstr(moved.utf8() + ", "));
    // Counts d, d/sized and the renamed d/r2.
    EXPECT_EQ(m_sandbox.remove(RelativePath("d")), 3u);
    EXPECT_TRUE(m_sandbox.isEmpty());
    EXPECT_EQ(m_sandbox.debugList(), "");
}

}  // namespace
}  // namespace cxfs
