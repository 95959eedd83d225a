/*
 * Runs the file functions of cxfs against real files: hashing, reading, wiping, renaming,
 * removing, copying and setting times. The tests build their entries through the scratch folder of
 * the fixture, call one operation and then look at the disk, mostly through the standard library
 * or stat, so that a wrong result cannot hide behind the code under test. Expected failures are
 * compared by error code through a small helper; tests that also check the message text catch the
 * exception themselves. The test that crosses volumes needs the right to mount and is skipped
 * without it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FsFixtures.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"

namespace cxfs {
namespace {

using E = FilesystemException;
using ::testing::HasSubstr;

// Turns a thrown FilesystemException into its code so that a test can compare it with EXPECT_EQ.
// Exceptions of other types pass through and fail the test in GoogleTest. ADD_FAILURE is used
// because FAIL returns without a value and so does not compile in a function that returns one.
template <typename F>
E::ErrorCodes failureOf(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.errorCodes();
    }
    ADD_FAILURE() << "no FilesystemException";
    // Reached when nothing was thrown. The test is already marked as failed, so this code is just
    // a value to return.
    return E::InvalidAbsolutePath;
}

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kKiB64 = 64 * 1024;

class FileOperations : public ::testing::Test {
protected:
    testing::ScratchFolder m_scratch;
};

// Digests of FIPS 180-1 test inputs.
TEST_F(FileOperations, Sha1OfSmallFiles) {
    // The empty file covers the case where the first read already meets the end of the file.
    EXPECT_EQ(calculateSha1(m_scratch.writeFile("empty", "")).toHexString(),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(calculateSha1(m_scratch.writeFile("abc", "abc")).toHexString(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(FileOperations, Sha1AroundTheChunkSize) {
    // Around the first read (64 KiB) and around the chunk read after it.
    for (std::size_t size : {kKiB64 - 1, kKiB64, kKiB64 + 1, kMiB - 1, kMiB, kMiB + kKiB64,
                             kMiB + kKiB64 + 1, 3 * kMiB}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // i * 7 runs through all 256 byte values, and i / 4096 moves the pattern on by one for
            // every 4 KiB: byte 0 is 0, byte 4096 is 1. Blocks of 4 KiB within the same MiB
            // therefore differ, and a block that is skipped or hashed twice changes the digest.
            content[i] = static_cast<char>(i * 7 + i / 4096);
        }
        const auto path = m_scratch.writeFile("big", content);
        // The expected value comes from hashing the same bytes in memory, so this test checks how
        // the file is read in pieces, while the fixed digests above check the algorithm.
        const auto expected = cxcrypto::sha1::calculateSha1(
            std::as_bytes(std::span(content.data(), content.size())));
        EXPECT_EQ(calculateSha1(path), expected) << "size " << size;
    }
}

TEST_F(FileOperations, Sha1OpeningFailuresPassThrough) {
    // The link text is relative and resolves against the folder of the link, so the link may be
    // made before its target. By the time of the call the target exists, and the failure is about
    // the link itself.
    std::filesystem::create_symlink("abc", (m_scratch / "link").native());
    m_scratch.writeFile("abc", "abc");
    m_scratch.makeFolder("folder");
    EXPECT_EQ(failureOf([&] { calculateSha1(m_scratch / "missing"); }), E::FileNotFound);
    EXPECT_EQ(failureOf([&] { calculateSha1(m_scratch / "link"); }), E::SymlinkNotSupported);
    EXPECT_EQ(failureOf([&] { calculateSha1(m_scratch / "folder"); }), E::IsDirectory);
}

TEST_F(FileOperations, ReadFailureIsReported) {
    const auto path = m_scratch.writeFile("f", "x");
    // Opening succeeds, and the read then fails because the descriptor has no read access. The
    // access mode of a descriptor binds root as well, so the test does not depend on the user
    // running it.
    const FileHandle writeOnly(path, AccessFlag::Write, CreationFlag::OpenExisting,
                               ExtraFlag::None);
    std::byte buffer[4];
    EXPECT_EQ(failureOf([&] { read(writeOnly, buffer); }), E::ReadFailed);
    EXPECT_EQ(failureOf([&] { calculateSha1(writeOnly); }), E::ReadFailed);
}

TEST_F(FileOperations, SetModificationTimeKeepsAccessTime) {
    const auto file = m_scratch.writeFile("f", "x");
    const auto folder = m_scratch.makeFolder("d");
    // The folder goes through the same checks because a folder cannot be opened for writing the
    // way a file can.
    for (const auto& path : {file, folder}) {
        // The first element is the access time, the second the modification time. The odd
        // nanoseconds make both rules visible: the 6 must become 0, and the 5 must survive
        // unchanged.
        const struct timespec times[2] = {{1000, 5}, {2000, 6}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.native().c_str(), times, 0), 0);
        setModificationTime(path, 1234567890);
        struct stat status {};
        ASSERT_EQ(::stat(path.native().c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, 1234567890);
        EXPECT_EQ(status.st_mtim.tv_nsec, 0);
        EXPECT_EQ(status.st_atim.tv_sec, 1000);
        EXPECT_EQ(status.st_atim.tv_nsec, 5);
    }
    EXPECT_EQ(failureOf([&] { setModificationTime(m_scratch / "missing", 1); }), E::FileNotFound);
}

TEST_F(FileOperations, WipeOutLeavesAnEmptyFile) {
    const auto path = m_scratch.writeFile("f", "content");
    {
        const FileHandle handle(path, AccessFlag::Write, CreationFlag::OpenExisting,
                                ExtraFlag::None);
        wipeOutFileContent(handle);
    }
    EXPECT_EQ(std::filesystem::file_size(path.native()), 0u);
    // The file is already empty here, so the failure comes from the missing write access and not
    // from the content.
    const FileHandle reader(path, AccessFlag::Read, CreationFlag::OpenExisting, ExtraFlag::None);
    EXPECT_EQ(failureOf([&] { wipeOutFileContent(reader); }), E::WipeContentFailed);
}

TEST_F(FileOperations, RenameReplacesAFileAndRefusesAFullFolder) {
    const auto source = m_scratch.writeFile("a", "new");
    const auto target = m_scratch.writeFile("b", "old");
    rename(source, target);
    EXPECT_EQ(cxtest::readFile(target.native()), "new");
    EXPECT_FALSE(std::filesystem::exists(source.native()));

    // The returned path is full/inner, so folder.parent() is "full", a folder with an entry in it.
    // A regular file cannot be renamed onto a folder.
    const auto folder = m_scratch.makeFolder("full/inner");
    try {
        rename(target, folder.parent());
        FAIL() << "renamed onto a folder";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::RenameFailed);
        // The comparison stops at the opening quote of the reason, whose wording comes from the
        // system.
        EXPECT_THAT(e.what(), HasSubstr("Failed to rename file or directory from '" +
                                        target.utf8() + "' to '" + folder.parent().utf8() +
                                        "'. Reason: '"));
    }
}

TEST_F(FileOperations, RenameNoReplaceLeavesATakenNameAlone) {
    const auto source = m_scratch.writeFile("a", "new");
    const auto taken = m_scratch.writeFile("b", "old");
    // A taken name is an ordinary outcome reported as false. The source stays where it is and is
    // used again below.
    EXPECT_FALSE(renameNoReplace(source, taken));
    EXPECT_EQ(cxtest::readFile(taken.native()), "old");
    // A check that follows links would find nothing behind this one, yet the name is taken and
    // must not be replaced.
    std::filesystem::create_symlink("nowhere", (m_scratch / "dangling").native());
    EXPECT_FALSE(renameNoReplace(source, m_scratch / "dangling"));
    EXPECT_TRUE(renameNoReplace(source, m_scratch / "c"));
    EXPECT_EQ(cxtest::readFile((m_scratch / "c").native()), "new");
    // The source was moved to "c" above, so this call fails for a reason other than a taken name,
    // and that is thrown instead of returned.
    EXPECT_EQ(failureOf([&] { (void)renameNoReplace(source, m_scratch / "d"); }), E::RenameFailed);
}

TEST_F(FileOperations, RenameOfAMissingSourceFails) {
    EXPECT_EQ(failureOf([&] { rename(m_scratch / "missing", m_scratch / "b"); }),
              E::RenameFailed);
}

TEST_F(FileOperations, RenameAcrossVolumesFails) {
    const auto point = m_scratch / "other";
    // A tmpfs is a volume of its own, and the system refuses a rename into it with EXDEV even
    // though its mount point lies in the scratch folder.
    testing::ScopedMount mount("cxfs-test", point, "tmpfs", "size=1m");
    CXFS_REQUIRE_MOUNT(mount);
    const auto source = m_scratch.writeFile("a", "x");
    try {
        rename(source, point / Filename("a"));
        FAIL() << "renamed across volumes";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::RenameFailed);
        // The expected text is taken from the error number, so the test does not fix the wording
        // of the C library.
        EXPECT_THAT(e.what(), HasSubstr(std::error_code(EXDEV, std::generic_category()).message()));
    }
    // The source must still be there: a failed rename does not lose the file.
    EXPECT_TRUE(std::filesystem::exists(source.native()));
}

TEST_F(FileOperations, RemoveTellsWhetherSomethingWasThere) {
    const auto file = m_scratch.writeFile("f", "x");
    EXPECT_TRUE(remove(file));
    // Removing a missing entry is no error; the result just tells that nothing was there.
    EXPECT_FALSE(remove(file));
    std::filesystem::create_symlink("/nonexistent", (m_scratch / "dangling").native());
    // The link itself is removed, although its target does not exist.
    EXPECT_TRUE(remove(m_scratch / "dangling"));

    const auto inner = m_scratch.makeFolder("d/e");
    m_scratch.writeFile("d/e/f", "x");
    try {
        remove(inner.parent());
        FAIL() << "removed a full folder";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::RemoveFailed);
        EXPECT_THAT(e.what(), HasSubstr("Failed to remove file or directory: '" +
                                        inner.parent().utf8() + "'. Reason: '"));
    }
    // Counts the folder itself as well: d, d/e and d/e/f make 3.
    EXPECT_EQ(removeAll(inner.parent()), 3u);
    EXPECT_EQ(removeAll(inner.parent()), 0u);
}

TEST_F(FileOperations, CopyFilesAndFolders) {
    const auto source = m_scratch.writeFile("a", "content");
    const auto target = m_scratch / "b";
    copy(source, target);
    EXPECT_EQ(cxtest::readFile(target.native()), "content");
    EXPECT_EQ(failureOf([&] { copy(source, target); }), E::CopyFailed);  // exists
    // New content in the source makes the overwritten target distinguishable from the first copy.
    m_scratch.writeFile("a", "changed");
    copy(source, target, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(cxtest::readFile(target.native()), "changed");
    EXPECT_EQ(failureOf([&] { copy(m_scratch / "missing", m_scratch / "c"); }), E::CopyFailed);

    m_scratch.makeFolder("tree/sub");
    m_scratch.writeFile("tree/sub/f", "deep");
    copy(m_scratch / "tree", m_scratch / "copy", std::filesystem::copy_options::recursive);
    // The content of "tree" lands directly in the new folder "copy", not in copy/tree.
    EXPECT_EQ(cxtest::readFile((m_scratch / "copy/sub/f").native()), "deep");
}

}  // namespace
}  // namespace cxfs
