#pragma once

#include <cstdint>
#include <string>

#include "cxexception/CxException.h"
#include "cxlog/Level.h"

namespace cxfs {

// The one failure type of the file-system area: paths, handles, file operations, the per-file
// attribute, storage and file information and the temporary sandbox. Catch sites tell failures
// apart by errorCodes(); errorCode() is 8 * 100000 + that value.
class FilesystemException : public cxexception::CxException {
public:
    static constexpr std::uint8_t kCategory = 8;

    enum ErrorCodes : std::uint32_t {
        InvalidAbsolutePath = 0,
        InvalidRelativePath = 1,
        RelativePathNotBelowRoot = 2,
        InvalidFilename = 3,
        OpenFailed = 10,
        CreateFailed = 11,
        LockedByOtherProcess = 12,
        FileNotFound = 13,
        AccessDenied = 14,
        IsDirectory = 15,
        AlreadyExists = 16,
        UnsupportedFlags = 17,
        SymlinkNotSupported = 20,
        HandleClosed = 22,
        FileInfoFailed = 30,
        SetTimeFailed = 31,
        ReadFailed = 40,
        RenameFailed = 60,
        RemoveFailed = 61,
        RemoveAllFailed = 62,
        CreateDirectoryFailed = 63,
        WipeContentFailed = 65,
        CopyFailed = 66,
        XattrNotSupported = 80,
        XattrFailed = 81,
        VolumeInfoFailed = 91,
        DiskSpaceFailed = 92,
    };

    // Logged at error level when built.
    FilesystemException(ErrorCodes code, std::string message);
    // Logged at the given level (off: not logged at all).
    FilesystemException(ErrorCodes code, cxlog::Level level, std::string message);

    ErrorCodes errorCodes() const noexcept { return m_code; }

private:
    ErrorCodes m_code;
};

}  // namespace cxfs
