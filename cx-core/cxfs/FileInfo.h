#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cxfs/Path.h"
#include "cxfs/VexoAttr.h"

namespace cxfs {

class FileHandle;

enum class FileType : std::uint32_t {
    Directory = 0,
    File = 1,
    Symlink = 2,
    Unsupported = 3,  // named pipes, sockets, devices
};

std::string getFileType(FileType type);

// One entry on the disk as the sync engine sees it: kind, size, time, inode and the sync state of
// its extended attribute. Never follows a symbolic link in the last element.
struct FileInfo {
    // Raises the opening codes (13 missing, never logged; 14; 10 ...), FileInfoFailed (30), and
    // XattrNotSupported (80) or XattrFailed (81) for files and folders. Named pipes, sockets and
    // devices are reported without being opened for reading.
    static FileInfo fromPath(const AbsolutePath& path);
    // The handle must have an access flag unless it is a link or a special file. Raises 22, 30,
    // 80 or 81.
    static FileInfo fromHandle(const FileHandle& handle);
    // The same read without opening the entry (status and attribute by path, the last element
    // not followed), so a scan costs no open and close per entry. The last name is taken as
    // asked, not as stored: callers that compare it pass a name from a folder listing. Raises
    // FileNotFound (13, never logged) when it is gone, AccessDenied (14), FileInfoFailed (30),
    // and XattrNotSupported (80) or XattrFailed (81) for files and folders.
    static FileInfo fromPathUnopened(const AbsolutePath& path);
    // Only the entry's status, the same way: kind, size on the disk, time and inode, with no
    // sync state (no flags, pin state or identity), for callers that need nothing of the
    // attribute. Raises 13 (never logged), 14 or 30.
    static FileInfo statusFromPath(const AbsolutePath& path);

    bool isFile() const noexcept { return type == FileType::File; }
    bool isDirectory() const noexcept { return type == FileType::Directory; }
    bool isSymlink() const noexcept { return type == FileType::Symlink; }
    bool isUnsupported() const noexcept { return type == FileType::Unsupported; }
    bool isOffloaded() const noexcept { return flags.has(VexoFileFlag::Offloaded); }
    bool needsOffloading() const noexcept {
        return !isDirectory() && !isOffloaded() && pinState == PinState::Unpinned;
    }
    bool needsOnloading() const noexcept {
        return !isDirectory() && isOffloaded() && pinState == PinState::Pinned;
    }

    AbsolutePath path;           // the last name as the file system stores it
    TypeLocalFileID localId{0};  // the inode number
    std::int64_t modTime = 0;    // whole seconds since 1970 (UTC)
    FileType type = FileType::Unsupported;
    TypeFileSize size{0};  // the attribute's size for an offloaded file; 0 but for files
    bool hidden = false;
    VexoFileFlags flags;
    PinState pinState = PinState::Unspecified;
    std::optional<VexoID> vexoId;
};

// Creates one folder (the parent must exist), or every missing folder down to the path, with mode
// 0777 less the umask. An existing folder is no failure. Raises CreateDirectoryFailed (63), also
// when something other than a folder is in the way.
FileInfo createDirectory(const AbsolutePath& path);
FileInfo createDirectories(const AbsolutePath& path);

}  // namespace cxfs
