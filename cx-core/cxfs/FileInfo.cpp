/*
 * Builds FileInfo records from a path or an open handle, and creates folders and returns their
 * records. All readers meet in recordOf, which turns a stat result into type, size, inode and time
 * and, for files and folders, merges in the sync attribute. fromPath and fromHandle work on
 * descriptors and take the last name from the kernel; fromPathUnopened and statusFromPath ask by
 * name and keep the path as given. Links are described and not followed in the last element.
 */
#include "cxfs/FileInfo.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <system_error>

#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/StorageInfo.h"
#include "cxfs/detail/SystemText.h"

namespace cxfs {

namespace {

struct stat statusOf(const FileHandle& handle) {
    struct stat status {};
    if (::fstat(handle.descriptor(), &status) != 0) {
        throw FilesystemException(FilesystemException::FileInfoFailed,
                                  fmt::format("failed to get file info (path: '{}', error: '{}')",
                                              handle, detail::errnoText(errno)));
    }
    return status;
}

FileType typeOf(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return FileType::Directory;
    }
    // Seen only because the entry was opened, or asked about, without following links; a status
    // taken through the link would show its target.
    if (S_ISLNK(status.st_mode)) {
        return FileType::Symlink;
    }
    if (S_ISREG(status.st_mode)) {
        return FileType::File;
    }
    return FileType::Unsupported;
}

bool isFileOrDirectory(FileType type) {
    return type == FileType::File || type == FileType::Directory;
}

// The handle's path with the last name as the file system stores it, taken from what the kernel
// knows of the open descriptor. An entry without a name any more keeps the path as asked for.
AbsolutePath storedPath(const FileHandle& handle, const struct stat& status) {
    // For a removed entry the kernel appends " (deleted)" to the path it reports, which would end
    // up in the name.
    if (status.st_nlink == 0) {
        return handle.path();
    }
    try {
        const auto link = fmt::format("/proc/self/fd/{}", handle.descriptor());
        char buffer[PATH_MAX];
        const auto length = ::readlink(link.c_str(), buffer, sizeof(buffer));
        // readlink cuts a long path short without an error, so a completely filled buffer may hold
        // only part of it. It adds no terminating zero either, hence the explicit length below.
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) {
            return handle.path();
        }
        const AbsolutePath current(std::string_view(buffer, static_cast<std::size_t>(length)));
        // Only the last name comes from the kernel. If /home/link leads to /data, opening
        // /home/link/a.txt reports /data/a.txt, yet the result is still /home/link/a.txt, under
        // the parent the caller used.
        return handle.path().parent() / current.filename();
    } catch (const FilesystemException&) {
        return handle.path();
    }
}

void applySyncState(FileInfo& info, const VexoAttr& attr, TypeFileSize sizeOnDisk) {
    info.pinState = attr.pinState;
    info.vexoId = attr.vexoId;
    info.flags = attr.flags;
    if (!attr.flags.has(VexoFileFlag::Offloaded)) {
        return;
    }
    // Offloaded only when the content is really gone and the cloud knows the entry.
    if (info.isFile() && sizeOnDisk.get() == 0 && attr.vexoId) {
        info.size = attr.fileSize;
    } else {
        info.flags.reset(VexoFileFlag::Offloaded);
    }
}

// `readAttr` gives the entry's attribute, or nothing when it is not to be read; it is asked only
// for files and folders.
template <typename ReadAttr>
FileInfo recordOf(const struct stat& status, ReadAttr readAttr) {
    FileInfo info;
    info.type = typeOf(status);
    // Folders, links and special files get size 0, whatever the file system reports for them.
    info.size = TypeFileSize(
        info.isFile() && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0);
    info.localId = TypeLocalFileID(status.st_ino);
    info.modTime = status.st_mtim.tv_sec;
    if (isFileOrDirectory(info.type)) {
        const std::optional<VexoAttr> attr = readAttr();
        // An attribute that is not valid for this inode is ignored, and the record looks like that
        // of an entry without one. Path and hidden are left for the caller to fill in.
        if (attr && attr->isValid(info.localId)) {
            applySyncState(info, *attr, info.size);
        }
    }
    return info;
}

FileInfo readRecord(const FileHandle& handle) {
    const auto status = statusOf(handle);
    auto info = recordOf(status, [&] { return getVexoAttr(handle); });
    info.path = storedPath(handle, status);
    info.hidden = isHidden(handle.path());
    return info;
}

// The record of the entry itself, opened without following it: links and special files.
FileInfo readEntryItself(const AbsolutePath& path, const FilesystemException* firstFailure) {
    const FileHandle entry(path, AccessFlags(), CreationFlag::OpenExisting,
                           ExtraFlag::AllowDirectory);
    // This handle was opened without access flags, which is enough for a link or special file,
    // whose attribute is never asked for. A file or folder would need a real opening, so the first
    // error is raised again instead of trying once more.
    if (firstFailure && isFileOrDirectory(typeOf(statusOf(entry)))) {
        throw *firstFailure;  // replaced by a file or folder since the first attempt
    }
    return readRecord(entry);
}

[[noreturn]] void raiseCreateDirectory(const AbsolutePath& path, const std::string& reason) {
    throw FilesystemException(
        FilesystemException::CreateDirectoryFailed,
        fmt::format("Failed to create directory: '{}'. Reason: '{}'", path, reason));
}

template <typename Create>
FileInfo createFolder(const AbsolutePath& path, Create create) {
    std::error_code ec;
    create(path.native(), ec);
    if (ec) {
        raiseCreateDirectory(path, ec.message());
    }
    // A folder that already exists is no error to the create call, so success is judged by what
    // now lies at the path. A file there is refused, and so is a link to a folder, since fromPath
    // does not follow it.
    auto info = FileInfo::fromPath(path);
    if (!info.isDirectory()) {
        raiseCreateDirectory(path, "file exists at destination");
    }
    return info;
}

}  // namespace

std::string getFileType(FileType type) {
    switch (type) {
        case FileType::File:
            return "file";
        case FileType::Symlink:
            return "symlink";
        case FileType::Unsupported:
            return "unsupported";
        // Directory has no case of its own and is answered here, as is any value without one.
        default:
            return "directory";
    }
}

FileInfo FileInfo::fromPath(const AbsolutePath& path) {
    // A first look at the entry itself, so that pipes, sockets and devices are never opened.
    {
        const FileHandle entry(path, AccessFlags(), CreationFlag::OpenExisting,
                               ExtraFlag::AllowDirectory);
        if (!isFileOrDirectory(typeOf(statusOf(entry)))) {
            return readRecord(entry);
        }
    }
    try {
        // This second opening is a real one, which reading the attribute needs, so a file the
        // caller may not read fails here with AccessDenied although the first look succeeded.
        const FileHandle handle(path, AccessFlag::ReadAttributes, CreationFlag::OpenExisting,
                                ExtraFlag::AllowDirectory);
        return readRecord(handle);
    } catch (const FilesystemException& failure) {
        // The entry was a file or folder a moment ago, so this code means a link has taken its
        // place in between; it is then described as a link. Other failures pass through unchanged.
        if (failure.errorCodes() != FilesystemException::SymlinkNotSupported) {
            throw;
        }
        return readEntryItself(path, &failure);
    }
}

FileInfo FileInfo::fromHandle(const FileHandle& handle) {
    return readRecord(handle);
}

namespace {

FileInfo readUnopened(const AbsolutePath& path, bool withSyncState) {
    struct stat status {};
    if (::fstatat(AT_FDCWD, path.utf8().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is no folder, so the entry cannot exist either.
        // FileHandle reports the same case as OpenFailed.
        if (error == ENOENT || error == ENOTDIR) {
            throw FilesystemException(FilesystemException::FileNotFound, cxlog::Level::off,
                                      fmt::format("file not exist (path: '{}', error: '{}')", path,
                                                  detail::errnoText(error)));
        }
        if (error == EACCES) {
            throw FilesystemException(FilesystemException::AccessDenied,
                                      fmt::format("file no access (path: '{}', error: '{}')", path,
                                                  detail::errnoText(error)));
        }
        throw FilesystemException(FilesystemException::FileInfoFailed,
                                  fmt::format("failed to get file info (path: '{}', error: '{}')",
                                              path, detail::errnoText(error)));
    }
    auto info = recordOf(status, [&]() -> std::optional<VexoAttr> {
        // Without the attribute the sync fields keep their defaults, and an offloaded file shows
        // its size on disk, 0, instead of the recorded one.
        if (!withSyncState) {
            return std::nullopt;
        }
        return getVexoAttr(path);
    });
    info.path = path;
    info.hidden = isHidden(path);
    return info;
}

}  // namespace

FileInfo FileInfo::fromPathUnopened(const AbsolutePath& path) {
    return readUnopened(path, true);
}

// Makes a single status call and reads no attribute; for callers that do not need the sync state
// or an offloaded file's real size.
FileInfo FileInfo::statusFromPath(const AbsolutePath& path) {
    return readUnopened(path, false);
}

FileInfo createDirectory(const AbsolutePath& path) {
    return createFolder(path, [](const std::filesystem::path& p, std::error_code& ec) {
        // Creates the last element only: for /a/b/c the folder /a/b must exist, or the call fails.
        std::filesystem::create_directory(p, ec);
    });
}

FileInfo createDirectories(const AbsolutePath& path) {
    return createFolder(path, [](const std::filesystem::path& p, std::error_code& ec) {
        // Creates the missing parents as well; those made before a failure stay.
        std::filesystem::create_directories(p, ec);
    });
}

}  // namespace cxfs
