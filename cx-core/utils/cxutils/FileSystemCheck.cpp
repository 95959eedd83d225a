#include "cxutils/FileSystemCheck.h"

#include <algorithm>
#include <exception>

#include "cxexception/CxCoreException.h"
#include "cxfs/StorageInfo.h"
#include "cxlog/Log.h"

namespace cxcore {

namespace {
constexpr std::string_view kLog = "utils";
}

std::string fileSystemName(std::string_view linuxType) {
    if (linuxType == "fuse.lockerfs") {
        return "vexofs";
    }
    if (linuxType == "overlay") {
        return "overlayfs";
    }
    return std::string(linuxType);
}

std::optional<std::pair<bool, std::string>> isSupportedFileSystem(
    const cxfs::AbsolutePath& path, std::span<const std::string_view> supported) {
    std::string name;
    try {
        name = fileSystemName(cxfs::StorageInfo(path).fileSystemType());
    } catch (...) {
        cxlog::log(cxlog::Level::error, kLog, "Failed to query storage info on '{}'!", path.utf8());
        return std::nullopt;
    }
    const bool found = std::find(supported.begin(), supported.end(), name) != supported.end();
    return std::make_pair(found, std::move(name));
}

void checkFileSystem(const cxfs::AbsolutePath& lockerLocalPath) {
    const auto result = isSupportedFileSystem(lockerLocalPath, kSupportedFilesystems);
    if (!result) {
        throw CxCoreException(
            CxCoreException::CannotDetectFilesystem,
            fmt::format("For path '{}' the filesystem can not be detect.", lockerLocalPath.utf8()));
    }
    if (!result->first) {
        throw CxCoreException(CxCoreException::UnsupportedFilesystem,
                              fmt::format("The filesystem '{}' at path '{}' is not supported by "
                                          "Cofferix.",
                                          result->second, lockerLocalPath.utf8()));
    }
    cxlog::log(cxlog::Level::info, kLog, "Sync will be executed on the filesystem '{}' ({}).",
               result->second, "supported");
}

}  // namespace cxcore
