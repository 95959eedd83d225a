/*
 * Opens real entries in a scratch folder and checks which combinations of access, creation and
 * extra flags FileHandle accepts, and with which error it refuses the others. A parameterized
 * table covers the combinations and compares the kernel's view of the descriptor with the expected
 * mode. The single tests cover logging, permissions, the writer lock, unnamed temporary files and
 * moved-from handles. Refused opens are also checked for leaked descriptors by counting the open
 * ones before and after.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <optional>
#include <string>

#include "FsFixtures.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "support/LogCapture.h"

namespace cxfs {
namespace {

using E = FilesystemException;
using ::testing::HasSubstr;

// What prepare puts on the disk before the open is tried.
enum class Entry { File, Folder, Link, Missing, Fifo };

// One open attempt. Rows that expect a failure leave out accessMode, which is read only after a
// successful open.
struct OpenCase {
    const char* name;
    Entry entry;
    AccessFlags access;
    CreationFlag creation;
    ExtraFlag extra;
    std::optional<E::ErrorCodes> failure;  // none: opens
    int accessMode = O_RDONLY;             // of a successful open; O_PATH for the entry itself
};

std::ostream& operator<<(std::ostream& out, const OpenCase& c) { return out << c.name; }

class OpenFlags : public ::testing::TestWithParam<OpenCase> {
protected:
    // Creates the entry and returns its path. For Missing it creates nothing, so the path leads
    // nowhere.
    AbsolutePath prepare(Entry entry) {
        const auto path = m_scratch / "entry";
        switch (entry) {
            case Entry::File:
                m_scratch.writeFile("entry", "content");
                break;
            case Entry::Folder:
                m_scratch.makeFolder("entry");
                break;
            case Entry::Link:
                m_scratch.writeFile("target", "content");
                // The relative target is resolved from the link's own folder, so the link leads to
                // the file written just above.
                std::filesystem::create_symlink("target", path.native());
                break;
            case Entry::Fifo:
                ::mkfifo(path.native().c_str(), 0600);
                break;
            case Entry::Missing:
                break;
        }
        return path;
    }

    testing::ScratchFolder m_scratch;
};

TEST_P(OpenFlags, OpenOrRefuse) {
    const auto& c = GetParam();
    const auto path = prepare(c.entry);
    // Counted after prepare, so that a difference can only come from the open itself.
    const int before = testing::openDescriptorCount();
    if (c.failure) {
        try {
            FileHandle handle(path, c.access, c.creation, c.extra);
            FAIL() << "opened";
        } catch (const E& e) {
            EXPECT_EQ(e.errorCodes(), *c.failure) << e.what();
            EXPECT_THAT(e.what(), HasSubstr(path.utf8()));
        }
        EXPECT_EQ(testing::openDescriptorCount(), before) << "a failed open left a descriptor";
        return;
    }
    FileHandle handle(path, c.access, c.creation, c.extra);
    // Asks the kernel what the descriptor really allows instead of relying on what the handle was
    // asked for.
    const int flags = ::fcntl(handle.descriptor(), F_GETFL);
    // O_PATH serves as a marker here: such a descriptor names the entry without opening its
    // content, so there is no access mode to compare.
    if (c.accessMode == O_PATH) {
        EXPECT_TRUE(flags & O_PATH);
    } else {
        // Has to be ruled out separately, because O_RDONLY is zero and the masked comparison below
        // would not notice O_PATH.
        EXPECT_FALSE(flags & O_PATH);
        EXPECT_EQ(flags & O_ACCMODE, c.accessMode);
    }
    // The descriptor must not pass into a program started with exec.
    EXPECT_TRUE(::fcntl(handle.descriptor(), F_GETFD) & FD_CLOEXEC);
}

constexpr auto R = AccessFlag::Read;
constexpr auto W = AccessFlag::Write;
constexpr auto RA = AccessFlag::ReadAttributes;
constexpr auto WA = AccessFlag::WriteAttributes;
constexpr auto Existing = CreationFlag::OpenExisting;
constexpr auto New = CreationFlag::CreateNew;
constexpr auto Temp = CreationFlag::CreateTemporary;
constexpr auto AnyDir = ExtraFlag::AllowDirectory;
constexpr auto NoDir = ExtraFlag::None;

// An empty {} in the failure column means that the open succeeds. Attribute access, even for
// writing, opens O_RDONLY, and that works on folders, which cannot be opened for writing.
// AllowDirectory together with Write is refused even on a plain file. Links are refused except
// with no access flags at all, where the link itself is opened with O_PATH. Opening a FIFO for
// reading normally blocks until a writer comes, so the last row would hang if the open waited.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFlags,
    ::testing::Values(
        OpenCase{"read", Entry::File, R, Existing, NoDir, {}, O_RDONLY},
        OpenCase{"write", Entry::File, W, Existing, NoDir, {}, O_WRONLY},
        OpenCase{"readWrite", Entry::File, R | W, Existing, NoDir, {}, O_RDWR},
        OpenCase{"attributesOnly", Entry::File, RA | WA, Existing, AnyDir, {}, O_RDONLY},
        OpenCase{"folderAllowed", Entry::Folder, RA, Existing, AnyDir, {}, O_RDONLY},
        OpenCase{"folderNotAllowed", Entry::Folder, R, Existing, NoDir, E::IsDirectory},
        OpenCase{"writeFolder", Entry::Folder, W, Existing, NoDir, E::IsDirectory},
        OpenCase{"writeWithAllowDirectory", Entry::File, W, Existing, AnyDir, E::UnsupportedFlags},
        OpenCase{"noAccessCreate", Entry::Missing, AccessFlags(), New, NoDir, E::UnsupportedFlags},
        OpenCase{"noAccessOpensLinkItself", Entry::Link, AccessFlags(), Existing, AnyDir, {},
                 O_PATH},
        OpenCase{"readLink", Entry::Link, R, Existing, NoDir, E::SymlinkNotSupported},
        OpenCase{"attributesOfLink", Entry::Link, RA, Existing, AnyDir, E::SymlinkNotSupported},
        OpenCase{"missing", Entry::Missing, R, Existing, NoDir, E::FileNotFound},
        OpenCase{"createNew", Entry::Missing, W, New, NoDir, {}, O_WRONLY},
        OpenCase{"createExisting", Entry::File, W, New, NoDir, E::AlreadyExists},
        OpenCase{"createOverLink", Entry::Link, W, New, NoDir, E::AlreadyExists},
        OpenCase{"createTemporary", Entry::Missing, R | W, Temp, NoDir, {}, O_RDWR},
        OpenCase{"fifoDoesNotWait", Entry::Fifo, R, Existing, NoDir, {}, O_RDONLY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileHandle, OnlyAMissingFileGoesUnlogged) {
    testing::ScratchFolder scratch;
    scratch.makeFolder("folder");
    // The capture starts after the setup, so the log holds just the two failed opens.
    cxtest::LogCapture log;
    EXPECT_THROW(FileHandle(scratch / "missing", R, Existing, NoDir), E);
    EXPECT_THROW(FileHandle(scratch / "folder", W, Existing, NoDir), E);
    const auto text = log.text();
    // A missing file still throws, but leaves no line, while the folder below is logged with code
    // and path.
    EXPECT_EQ(text.find("missing"), std::string::npos) << text;
    EXPECT_THAT(text, HasSubstr("[cxexception] Error 08-00015: a file was expected but directory "
                                "found (path: '" +
                                (scratch / "folder").utf8()));
}

TEST(FileHandle, MissingParentIsACreateFailure) {
    testing::ScratchFolder scratch;
    EXPECT_THROW(
        try { FileHandle(scratch / "no/such", W, New, NoDir); } catch (const E& e) {
            // The system reports a missing parent and a missing file alike. When creating, the
            // result must be CreateFailed and not FileNotFound; the rethrow lets EXPECT_THROW see
            // the exception.
            EXPECT_EQ(e.errorCodes(), E::CreateFailed);
            throw;
        },
        E);
}

TEST(FileHandle, CreatedFileIsTheOwnersOnly) {
    testing::ScratchFolder scratch;
    const auto path = scratch / "new";
    // With the mask cleared, the mode requested by FileHandle reaches the disk unchanged; a usual
    // mask could hide group or other bits. The mask belongs to the whole process, so it is put
    // back at once.
    const auto old = ::umask(0);
    { FileHandle handle(path, W, New, NoDir); }
    ::umask(old);
    struct stat status {};
    ASSERT_EQ(::stat(path.native().c_str(), &status), 0);
    // Owner bits alone; 07777 also takes in the setuid, setgid and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(FileHandle, UnreadableFileIsAccessDeniedForOthers) {
    // Root bypasses the permission check under test, so the open must run as another user, and
    // only root can switch to one.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to switch user in a child";
    }
    testing::ScratchFolder scratch;
    // Mode 0600 shuts others out of the file, while 0755 on the folder lets them reach it. The
    // refusal then comes from the file and not from the path lookup.
    const auto path = scratch.writeFile("secret", "x");
    ::chmod(path.native().c_str(), 0600);
    ::chmod(scratch.path().native().c_str(), 0755);
    // The lambda returns 0 for the expected error, 1 for a different one and 2 if the file opened.
    EXPECT_EQ(testing::runAsNobody([&] {
                  try {
                      FileHandle handle(path, R, Existing, NoDir);
                  } catch (const E& e) {
                      return e.errorCodes() == E::AccessDenied ? 0 : 1;
                  }
                  return 2;
              }),
              0);
}

TEST(FileHandle, SecondWriterIsRefusedAndLeavesNoDescriptor) {
    testing::ScratchFolder scratch;
    const auto path = scratch.writeFile("file", "x");
    FileHandle first(path, W, Existing, NoDir);
    // Taken while the first handle is open: the second one opens a descriptor of its own before it
    // can fail on the lock, and must close it again.
    const int before = testing::openDescriptorCount();
    try {
        FileHandle second(path, R | W, Existing, NoDir);
        FAIL() << "second writer opened";
    } catch (const E& e) {
        // Both handles belong to this one process, so despite its name the error also arises
        // between two handles of the same program.
        EXPECT_EQ(e.errorCodes(), E::LockedByOtherProcess);
        EXPECT_THAT(e.what(), HasSubstr("used by another process"));
    }
    EXPECT_EQ(testing::openDescriptorCount(), before);
    FileHandle reader(path, R, Existing, NoDir);  // readers take no lock
}

TEST(FileHandle, WriterLockIsReleasedWithTheHandle) {
    testing::ScratchFolder scratch;
    const auto path = scratch.writeFile("file", "x");
    { FileHandle first(path, W, Existing, NoDir); }
    // The first handle ended with its block; a lock still held would make this second writer
    // throw.
    EXPECT_NO_THROW(FileHandle(path, W, Existing, NoDir));
}

TEST(FileHandle, TemporaryFileHasNoNameButWorks) {
    testing::ScratchFolder scratch;
    const auto path = scratch / "temp";
    FileHandle handle(path, R | W, Temp, NoDir);
    // The path given is not created as an entry; the file is reachable through the descriptor
    // alone.
    EXPECT_FALSE(std::filesystem::exists(path.native()));
    ASSERT_EQ(::write(handle.descriptor(), "hello", 5), 5);
    // Reading and writing share one offset, which stands at 5 after the write; without the rewind
    // the read would return 0.
    ASSERT_EQ(::lseek(handle.descriptor(), 0, SEEK_SET), 0);
    char buffer[16];
    // The buffer is larger than the content, so a result of 5 also shows that the file ends there.
    EXPECT_EQ(::read(handle.descriptor(), buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
}

TEST(FileHandle, MovedFromHandleIsClosed) {
    testing::ScratchFolder scratch;
    const auto path = scratch.writeFile("file", "x");
    FileHandle first(path, R, Existing, NoDir);
    FileHandle second(std::move(first));
    EXPECT_FALSE(first.isOpen());  // NOLINT: checking the moved-from state
    EXPECT_GE(second.descriptor(), 0);
    // Asking a closed handle for its descriptor throws instead of handing out an invalid number
    // that a system call would then get.
    try {
        (void)first.descriptor();
        FAIL() << "closed handle gave a descriptor";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::HandleClosed);
        EXPECT_THAT(e.what(), HasSubstr("file handle already closed (path: '"));
    }
}

TEST(FileHandle, PrintsAsItsPath) {
    testing::ScratchFolder scratch;
    const auto path = scratch.writeFile("file", "x");
    FileHandle handle(path, R, Existing, NoDir);
    EXPECT_EQ(fmt::format("{}", handle), path.utf8());
}

}  // namespace
}  // namespace cxfs
