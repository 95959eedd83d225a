/*
 * Checks the record that FileInfo builds for an entry from its status on disk and from the
 * VexoAttr stored with it. Most tests create an entry in a scratch folder, some store an attribute
 * through writeAttr, and then they read the entry back. The attribute is believed only in part:
 * the inode it names, the size on disk and the kind of entry decide what reaches the record. The
 * rest covers links, special files, names, error codes and the creation of folders.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FsFixtures.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FilesystemException.h"

namespace cxfs {
namespace {

using E = FilesystemException;

// Uses lstat, so for a link it gives the inode of the link itself. EXPECT is used because ASSERT
// cannot return from a function with a result; after a failure the zeroed status yields 0.
TypeLocalFileID inodeOf(const AbsolutePath& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.native().c_str(), &status), 0);
    return TypeLocalFileID(status.st_ino);
}

// The same fixed ID on each call, so a test can write it and later compare with a new one.
VexoID anId() {
    cxuuid::Uuid locker{}, node{};
    locker[0] = 1;
    node[0] = 2;
    return VexoID(cxuuid::LockerID(locker), cxuuid::NodeID(node));
}

// Asks for attribute access only, which together with AllowDirectory works for files and folders
// alike. The handle is closed on return, before the tests read the entry.
void writeAttr(const AbsolutePath& path, const VexoAttr& attr) {
    const FileHandle handle(path, AccessFlag::WriteAttributes | AccessFlag::ReadAttributes,
                            CreationFlag::OpenExisting, ExtraFlag::AllowDirectory);
    setVexoAttr(handle, attr);
}

class FileInfoTest : public ::testing::Test {
protected:
    testing::ScratchFolder m_scratch;
};

TEST_F(FileInfoTest, PlainFileWithoutAttribute) {
    const auto path = m_scratch.writeFile("ten", "0123456789");
    // UTIME_OMIT leaves the access time as it is. The modification time lies one nanosecond before
    // the next second, so the 1700000000 expected below shows that the fraction is cut off and not
    // rounded.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 999999999}};
    ::utimensat(AT_FDCWD, path.native().c_str(), times, 0);
    const auto info = FileInfo::fromPath(path);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size, TypeFileSize(10));
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.localId, inodeOf(path));
    EXPECT_EQ(info.modTime, 1700000000);
    EXPECT_TRUE(info.flags.empty());
    EXPECT_EQ(info.pinState, PinState::Unspecified);
    EXPECT_FALSE(info.vexoId);
    EXPECT_FALSE(info.hidden);
}

// One row: content, withId and sameInode set up the file and its attribute, the remaining fields
// say what the record must show.
struct OffloadCase {
    const char* name;
    std::string content;
    bool withId;
    bool sameInode;
    bool offloaded;
    std::uint64_t size;
    bool keepsState;  // pin state and id taken from the attribute
};
std::ostream& operator<<(std::ostream& out, const OffloadCase& c) {
    return out << c.name;
}

class OffloadState : public FileInfoTest, public ::testing::WithParamInterface<OffloadCase> {};
TEST_P(OffloadState, FollowsTheAttributeAndTheSizeOnDisk) {
    const auto& c = GetParam();
    const auto path = m_scratch.writeFile("f", c.content);
    // One more than the real inode makes the attribute look as if it came from another file, as
    // after a copy that takes attributes along.
    const auto inode = c.sameInode ? inodeOf(path) : TypeLocalFileID(inodeOf(path).get() + 1);
    // Each row stores the Offloaded flag, Pinned and a size of 5000; differences in the result
    // come from the content, the ID and the inode.
    writeAttr(path, VexoAttr(VexoFileFlag::Offloaded, PinState::Pinned, inode, TypeFileSize(5000),
                             c.withId ? std::optional(anId()) : std::nullopt));
    const auto info = FileInfo::fromPath(path);
    EXPECT_EQ(info.isOffloaded(), c.offloaded);
    EXPECT_EQ(info.size, TypeFileSize(c.size));
    EXPECT_EQ(info.pinState, c.keepsState ? PinState::Pinned : PinState::Unspecified);
    EXPECT_EQ(info.vexoId.has_value(), c.keepsState && c.withId);
    // The stored pin state is Pinned throughout, so an offloaded file is one that has to be
    // fetched.
    EXPECT_EQ(info.needsOnloading(), c.offloaded);
}
// The stored size of 5000 counts only for an empty file with an ID and a matching inode. With
// "abc" still on disk the file is not offloaded and has size 3, but keeps pin state and ID.
// Without an ID the flag is ignored and the size is 0. With a foreign inode the whole attribute is
// ignored, so the pin state falls back to Unspecified.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffloadState,
    ::testing::Values(OffloadCase{"emptyWithId", "", true, true, true, 5000, true},
                      OffloadCase{"contentStillThere", "abc", true, true, false, 3, true},
                      OffloadCase{"noCloudIdentity", "", false, true, false, 0, true},
                      OffloadCase{"copiedFromAnotherFile", "", true, false, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileInfoTest, FolderKeepsItsStateButIsNeverOffloaded) {
    const auto folder = m_scratch.makeFolder("d");
    // The flag and the size of 7 must both be ignored for a folder, while the ID is kept.
    writeAttr(folder, VexoAttr(VexoFileFlag::Offloaded, PinState::Unpinned, inodeOf(folder),
                               TypeFileSize(7), anId()));
    const auto info = FileInfo::fromPath(folder);
    EXPECT_TRUE(info.isDirectory());
    EXPECT_FALSE(info.isOffloaded());
    EXPECT_EQ(info.size, TypeFileSize(0));
    EXPECT_EQ(info.vexoId, anId());
    // Unpinned alone is not enough; a file with the same pin state does need offloading.
    EXPECT_FALSE(info.needsOffloading());
    EXPECT_FALSE(info.needsOnloading());
}

// The status alone: the offloaded placeholder reads as the empty file on the disk, with no state.
TEST_F(FileInfoTest, StatusLeavesTheAttributeUnread) {
    const auto path = m_scratch.writeFile("f", "");
    writeAttr(path, VexoAttr(VexoFileFlag::Offloaded, PinState::Pinned, inodeOf(path),
                             TypeFileSize(5000), anId()));
    const auto full = FileInfo::fromPathUnopened(path);
    // Proves that the attribute is present and valid, so the empty fields below come from not
    // reading it.
    ASSERT_TRUE(full.isOffloaded());
    const auto status = FileInfo::statusFromPath(path);
    EXPECT_TRUE(status.isFile());
    EXPECT_EQ(status.localId, full.localId);
    EXPECT_EQ(status.modTime, full.modTime);
    EXPECT_EQ(status.size, TypeFileSize(0));
    EXPECT_TRUE(status.flags.empty());
    EXPECT_EQ(status.pinState, PinState::Unspecified);
    EXPECT_FALSE(status.vexoId);
    EXPECT_EQ(status.path, path);
}

TEST_F(FileInfoTest, PresentUnpinnedFileNeedsOffloading) {
    const auto path = m_scratch.writeFile("f", "abc");
    writeAttr(path, VexoAttr({}, PinState::Unpinned, inodeOf(path), TypeFileSize(3), anId()));
    // The content is on disk and the pin state is Unpinned, which together call for offloading.
    EXPECT_TRUE(FileInfo::fromPath(path).needsOffloading());
}

TEST_F(FileInfoTest, SymbolicLinksAreNotFollowed) {
    m_scratch.writeFile("target", "content");
    m_scratch.makeFolder("folder");
    // A link to a file, one to a folder and one that leads nowhere; the record must be the same
    // kind each time.
    for (const char* target : {"target", "folder", "/nonexistent"}) {
        const auto link = m_scratch / "link";
        // On the first round there is nothing to remove, which std::filesystem::remove reports by
        // its result and not by an exception.
        std::filesystem::remove(link.native());
        std::filesystem::create_symlink(target, link.native());
        const auto info = FileInfo::fromPath(link);
        EXPECT_TRUE(info.isSymlink()) << target;
        // lstat gives the length of the target text as the size of a link, 6 for "target"; the
        // record shows 0 instead.
        EXPECT_EQ(info.size, TypeFileSize(0));
        EXPECT_EQ(info.localId, inodeOf(link));
        EXPECT_FALSE(info.vexoId);
        EXPECT_EQ(info.path, link);
    }
}

TEST_F(FileInfoTest, SpecialFilesAreUnsupportedAndNeverWaitedFor) {
    const auto fifo = m_scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.native().c_str(), 0600), 0);  // no writer: an open would wait
    EXPECT_TRUE(FileInfo::fromPath(fifo).isUnsupported());

    const auto socketPath = m_scratch / "socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.native().c_str());
    // Binding creates the socket's entry in the folder. Such an entry cannot be opened like a
    // file, so its type has to be known without an open.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_TRUE(FileInfo::fromPath(socketPath).isUnsupported());
    ::close(fd);

    const auto device = FileInfo::fromPath(AbsolutePath("/dev/null"));
    EXPECT_TRUE(device.isUnsupported());
    EXPECT_EQ(device.size, TypeFileSize(0));
}

TEST_F(FileInfoTest, MissingEntryIsFileNotFound) {
    // The three readers share one signature, so one loop can hold them to the same error code and
    // text.
    for (const auto read :
         {&FileInfo::fromPath, &FileInfo::fromPathUnopened, &FileInfo::statusFromPath}) {
        try {
            read(m_scratch / "missing");
            ADD_FAILURE() << "no exception";
        } catch (const E& e) {
            EXPECT_EQ(e.errorCodes(), E::FileNotFound);
            EXPECT_THAT(e.what(), ::testing::HasSubstr("file not exist (path: '"));
        }
    }
}

TEST_F(FileInfoTest, HiddenByTheLeadingDot) {
    EXPECT_TRUE(FileInfo::fromPath(m_scratch.writeFile(".sync", "")).hidden);
    EXPECT_FALSE(FileInfo::fromPath(m_scratch.writeFile("shown", "")).hidden);
    // The root has no name that could start with a dot.
    EXPECT_FALSE(FileInfo::fromPath(AbsolutePath("/")).hidden);
    EXPECT_TRUE(FileInfo::fromPath(AbsolutePath("/")).isDirectory());
}

TEST_F(FileInfoTest, HandleReportsTheCurrentName) {
    const auto path = m_scratch.writeFile("before", "x");
    const FileHandle handle(path, AccessFlag::Read, CreationFlag::OpenExisting, ExtraFlag::None);
    std::filesystem::rename(path.native(), (m_scratch / "after").native());
    // The path comes from the open file and not from the one the handle was made with, so a rename
    // in between is seen.
    EXPECT_EQ(FileInfo::fromHandle(handle).path, m_scratch / "after");
}

TEST_F(FileInfoTest, HandleWithoutNameKeepsThePathAsked) {
    const auto path = m_scratch / "temporary";
    const FileHandle handle(path, AccessFlag::Read | AccessFlag::Write,
                            CreationFlag::CreateTemporary, ExtraFlag::None);
    const auto info = FileInfo::fromHandle(handle);
    // An unnamed file has no current path to report, so the requested one is used although nothing
    // exists there.
    EXPECT_EQ(info.path, path);
    EXPECT_TRUE(info.isFile());
}

TEST_F(FileInfoTest, VolumeWithoutUserAttributesFails) {
    const testing::VolumeWithoutXattrs volume(m_scratch);
    CXFS_REQUIRE_MOUNT(volume.mount());
    try {
        FileInfo::fromPath(volume.file());
        FAIL() << "no exception";
    } catch (const E& e) {
        // A volume that cannot hold the attribute is an error, unlike a file that just has none,
        // which reads as Unspecified without an ID.
        EXPECT_EQ(e.errorCodes(), E::XattrNotSupported);
    }
}

TEST(FileType, Texts) {
    EXPECT_EQ(getFileType(FileType::Directory), "directory");
    EXPECT_EQ(getFileType(FileType::File), "file");
    EXPECT_EQ(getFileType(FileType::Symlink), "symlink");
    EXPECT_EQ(getFileType(FileType::Unsupported), "unsupported");
    // A value outside the enum falls back to "directory".
    EXPECT_EQ(getFileType(static_cast<FileType>(9)), "directory");
}

TEST_F(FileInfoTest, CreateDirectory) {
    const auto folder = m_scratch / "new";
    const auto made = createDirectory(folder);
    EXPECT_TRUE(made.isDirectory());
    EXPECT_EQ(made.path, folder);
    // The same inode shows that the existing folder was returned and not replaced.
    EXPECT_EQ(createDirectory(folder).localId, made.localId);  // existing: its record

    const auto file = m_scratch.writeFile("file", "x");
    try {
        createDirectory(file);
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::CreateDirectoryFailed);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Failed to create directory: '" + file.utf8()));
    }
    // The link leads to a real folder, yet it is refused: a link at the destination does not count
    // as an existing directory.
    std::filesystem::create_directory_symlink("new", (m_scratch / "link").native());
    try {
        createDirectory(m_scratch / "link");
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::CreateDirectoryFailed);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Reason: 'file exists at destination'"));
    }
    try {
        // The parent "a" is missing, and createDirectory makes one level only.
        createDirectory(m_scratch / "a/b");
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::CreateDirectoryFailed);
        // The expected text is taken from the system's own message for ENOENT, so the test does
        // not depend on its wording.
        EXPECT_THAT(e.what(), ::testing::HasSubstr(
                                  std::error_code(ENOENT, std::generic_category()).message()));
    }
    // The plural form also creates the missing parents "a" and "a/b".
    EXPECT_TRUE(createDirectories(m_scratch / "a/b/c").isDirectory());
    EXPECT_TRUE(std::filesystem::is_directory((m_scratch / "a/b").native()));
}

}  // namespace
}  // namespace cxfs
