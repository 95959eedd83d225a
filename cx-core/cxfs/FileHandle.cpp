/*
 * Opens files and folders under fixed rules and ties each descriptor to an object that closes it.
 * The constructor and createHandle both lead to openDescriptor: openFlags turns the request into
 * flags or refuses it, the kernel opens the entry, then come the folder check, the removal of a
 * temporary name and the lock. A step that throws after the open closes the descriptor first. From
 * then on m_open alone decides whether there is a descriptor to hand out or to close.
 */
#include "cxfs/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"

namespace cxfs {

namespace {

[[noreturn]] void raiseOpenFailure(const AbsolutePath& path, CreationFlag creation, int error) {
    using E = FilesystemException;
    const auto text = detail::errnoText(error);
    // Creating calls report only AlreadyExists or CreateFailed. A missing parent folder, also
    // ENOENT, is therefore CreateFailed when creating and FileNotFound when opening.
    if (creation != CreationFlag::OpenExisting) {
        if (error == EEXIST) {
            throw E(E::AlreadyExists,
                    fmt::format("file already exist (path: '{}', error: '{}')", path, text));
        }
        throw E(E::CreateFailed,
                fmt::format("failed to create file (path: '{}', error: '{}')", path, text));
    }
    switch (error) {
        case ENOENT:
            // Asking for something that is not there is routine; never logged.
            throw E(E::FileNotFound, cxlog::Level::off,
                    fmt::format("file not exist (path: '{}', error: '{}')", path, text));
        case EACCES:
            throw E(E::AccessDenied,
                    fmt::format("file no access (path: '{}', error: '{}')", path, text));
        case EISDIR:
            throw E(E::IsDirectory,
                    fmt::format("a file was expected but directory found (path: '{}', error: '{}')",
                                path, text));
        // O_NOFOLLOW makes the kernel answer ELOOP when the last element is a link.
        // FileInfo::fromPath relies on this code to notice one.
        case ELOOP:
            throw E(E::SymlinkNotSupported,
                    fmt::format("no symlink support (path: '{}', error: '{}')", path, text));
        default:
            throw E(E::OpenFailed,
                    fmt::format("failed to open file (path: '{}', error: '{}')", path, text));
    }
}

[[noreturn]] void raiseUnsupportedFlags(const AbsolutePath& path, std::string_view reason) {
    throw FilesystemException(
        FilesystemException::UnsupportedFlags,
        fmt::format("file flags combination is not supported (path: '{}', reason: '{}')", path,
                    reason));
}

int openFlags(const AbsolutePath& path, AccessFlags access, CreationFlag creation,
              ExtraFlag extra) {
    // Descriptors never leak into programs the core starts (the mount helper, ...).
    int flags = O_NOFOLLOW | O_CLOEXEC;
    // The descriptor made here serves fstat, but the kernel refuses to read, write or fetch
    // extended attributes through it.
    if (access.empty()) {
        if (creation != CreationFlag::OpenExisting) {
            raiseUnsupportedFlags(path, "no access flags set");
        }
        // The entry itself, whatever it is: a link is not followed, a pipe is not opened.
        return flags | O_PATH;
    }
    const bool read = access.has(AccessFlag::Read);
    const bool write = access.has(AccessFlag::Write);
    if (write && creation == CreationFlag::OpenExisting && extra == ExtraFlag::AllowDirectory) {
        raiseUnsupportedFlags(path,
                              "Unix system does not support opening a directory with write "
                              "permissions");
    }
    // The attribute flags count as neither read nor write: ReadAttributes alone gives O_RDONLY, so
    // the entry must be readable by the caller.
    flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    if (creation != CreationFlag::OpenExisting) {
        // Checking for the name and creating it are one step in the kernel, so of two callers only
        // one succeeds. A link of that name also counts as existing, even if it leads nowhere.
        flags |= O_CREAT | O_EXCL;
    }
    // A named pipe would wait for its other end; a terminal must not become ours.
    return flags | O_NONBLOCK | O_NOCTTY;
}

}  // namespace

int FileHandle::openDescriptor(const AbsolutePath& path, AccessFlags access,
                               CreationFlag creation, ExtraFlag extra) {
    const int flags = openFlags(path, access, creation, extra);
    int fd;
    do {
        fd = ::open(path.utf8().c_str(), flags, S_IRWXU);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        raiseOpenFailure(path, creation, errno);
    }

    // The kernel opens a folder for reading without complaint, so it has to be turned away here.
    // For writing, open itself fails with EISDIR, and both ways end in the same IsDirectory error.
    // Creating calls need no check, as they can only yield a new file.
    if (extra == ExtraFlag::None && creation == CreationFlag::OpenExisting) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            ::close(fd);
            raiseOpenFailure(path, creation, EISDIR);
        }
    }

    // The open file outlives its name, and its space is freed once the last descriptor is closed,
    // even if the process dies.
    if (creation == CreationFlag::CreateTemporary && ::unlink(path.utf8().c_str()) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        raiseOpenFailure(path, creation, error);
    }

    // The lock belongs to this one opening of the file, so a second write handle within the same
    // process is refused too. It does not wait, and it goes away when the descriptor is closed.
    if (access.has(AccessFlag::Write) && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            ::close(fd);
            throw FilesystemException(
                FilesystemException::LockedByOtherProcess,
                fmt::format("failed open file because it is used by another process (path: "
                            "'{}', error: '{}')",
                            path, detail::errnoText(error)));
        }
        // A file system without locks still gets its writer.
    }
    return fd;
}

FileHandle::FileHandle(AbsolutePath path, AccessFlags access, CreationFlag creation,
                       ExtraFlag extra)
    : m_path(std::move(path)) {
    // If this throws, the destructor does not run; nothing leaks, because openDescriptor has
    // closed what it opened.
    m_descriptor = openDescriptor(m_path, access, creation, extra);
    m_open = true;
}

FileHandle FileHandle::createHandle(AbsolutePath path, AccessFlags access, CreationFlag creation,
                                    ExtraFlag extra) {
    return FileHandle(std::move(path), access, creation, extra);
}

FileHandle::~FileHandle() { close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_open(std::exchange(other.m_open, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close its own descriptor.
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_open = std::exchange(other.m_open, false);
    }
    return *this;
}

int FileHandle::descriptor() const {
    if (!m_open) {
        throw FilesystemException(FilesystemException::HandleClosed,
                                  fmt::format("file handle already closed (path: '{}')", m_path));
    }
    return m_descriptor;
}

void FileHandle::close() noexcept {
    // Makes a second call harmless: the number may by then belong to another file, which must not
    // be closed.
    if (m_open) {
        ::close(m_descriptor);  // a failing close has nothing left to release
        m_open = false;
        m_descriptor = -1;
    }
}

}  // namespace cxfs
