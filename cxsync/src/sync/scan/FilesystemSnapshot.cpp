/*
 * Walks the tree below a root folder and collects the details of each visible file and folder into
 * one list. Name checks come first, as they need only the entry's path; what passes them is read
 * through FileInfo::fromPath and checked again for its hidden flag and type. A failure to start
 * the walk ends the call, while a failure to read a single entry is logged and the walk goes on.
 */
#include "sync/scan/FilesystemSnapshot.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/SyncLog.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/common/LogId.h"

namespace cxsync {

std::vector<cxfs::FileInfo> filesystemSnapshot(const cxfs::AbsolutePath& root,
                                               std::uint64_t maxDepth) {
    namespace fs = std::filesystem;
    std::vector<cxfs::FileInfo> result;
    std::error_code ec;
    fs::recursive_directory_iterator it(root.native(),
                                        fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) {
            return result;
        }
        throw CxSyncException(SyncErrorType::cxSyncFailedToIterateDirectory,
                              fmt::format("Failed to iterate directory (path: '{}', error: '{}')",
                                          root, ec.message()));
    }
    const std::string& syncFolder = common::kCxSyncHiddenDirectory.utf8();
    for (const fs::recursive_directory_iterator end; it != end; ++it) {
        const auto depth = static_cast<std::uint64_t>(it.depth());
        const std::string name = it->path().filename().native();
        // Nothing inside the sync folder is ever reported, and nothing below the depth limit:
        // neither is walked. Hidden folders are walked for their visible entries.
        if (name == syncFolder || depth >= maxDepth) {
            // Must run before ++it, which is the step that would enter the folder. Depth counts
            // from 0 at the root's own entries, so maxDepth 1 enters "a" (depth 0) and lists "a/b"
            // (depth 1) but does not enter it.
            it.disable_recursion_pending();
        }
        if (name == syncFolder || name.starts_with('.')) {
            // Skips the report only: ++it still enters a folder such as ".config" unless recursion
            // was turned off above.
            continue;
        }
        try {
            auto info = cxfs::FileInfo::fromPath(cxfs::AbsolutePath(it->path()));
            if (info.hidden || info.isSymlink() || info.isUnsupported()) {
                continue;
            }
            result.push_back(std::move(info));
        } catch (const std::exception& e) {
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Could not parse file info of '{}', with error '{}'.", logId(std::nullopt),
                       errorKind(e));
            logPathOf(kSyncLog, logId(std::nullopt), it->path().native());
        } catch (...) {
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Could not parse file info of '{}', with unknown error.",
                       logId(std::nullopt));
            logPathOf(kSyncLog, logId(std::nullopt), it->path().native());
        }
    }
    return result;
}

}  // namespace cxsync
