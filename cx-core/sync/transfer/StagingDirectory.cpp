#include "transfer/StagingDirectory.h"

#include <system_error>

#include "cxexception/CxCoreException.h"
#include "cxfs/FileInfo.h"

namespace cxcore::sync {

cxfs::AbsolutePath prepareStagingDirectory(const cxfs::AbsolutePath& lockerPath,
                                           const cxfs::RelativePath& staging) {
    const auto directory = lockerPath / staging;
    std::error_code error;
    if (!std::filesystem::is_directory(directory.parent().native(), error)) {
        throw CxCoreException(CxCoreException::NoCxsyncDirExist, "No '.cxsync' directory exist.");
    }
    // Made once; asking costs one look instead of a creation attempt and two opens per file. A
    // link is never taken for the folder: the creation refuses it.
    if (std::filesystem::symlink_status(directory.native(), error).type() !=
        std::filesystem::file_type::directory) {
        cxfs::createDirectory(directory);
    }
    return directory;
}

}  // namespace cxcore::sync
