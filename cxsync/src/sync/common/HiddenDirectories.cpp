#include "sync/common/HiddenDirectories.h"

#include <filesystem>
#include <system_error>

#include "cxfs/FileInfo.h"
#include "cxfs/StorageInfo.h"

namespace cxsync::common {

const cxfs::RelativePath kCxSyncHiddenDirectory(".cxsync");
const cxfs::RelativePath kCxSyncJournalDirectory("journals");
const cxfs::RelativePath kCxSyncIconsDirectory("icons");

namespace {

cxfs::AbsolutePath createHidden(const cxfs::AbsolutePath& folder) {
    cxfs::createDirectory(folder);
    (void)cxfs::hideFile(folder);
    return folder;
}

// The hidden folder is made (and hidden) only when nothing is at its name; whatever is there
// otherwise is left for the subfolder's creation to report.
cxfs::AbsolutePath createSubdirectory(const cxfs::AbsolutePath& root,
                                      const cxfs::RelativePath& name) {
    const auto hidden = root / kCxSyncHiddenDirectory;
    std::error_code error;
    const auto status = std::filesystem::status(hidden.native(), error);
    if (status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::none) {
        createHidden(hidden);
    }
    const auto folder = hidden / name;
    cxfs::createDirectory(folder);
    return folder;
}

}  // namespace

cxfs::AbsolutePath createHiddenSyncDirectory(const cxfs::AbsolutePath& root) {
    return createHidden(root / kCxSyncHiddenDirectory);
}

cxfs::AbsolutePath createJournalsDirectory(const cxfs::AbsolutePath& root) {
    return createSubdirectory(root, kCxSyncJournalDirectory);
}

cxfs::AbsolutePath createIconsDirectory(const cxfs::AbsolutePath& root) {
    return createSubdirectory(root, kCxSyncIconsDirectory);
}

}  // namespace cxsync::common
