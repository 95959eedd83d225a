/*
 * Walks a locker folder recursively and turns each entry into a line of path and kind, so tests
 * can compare whole trees as sorted text.
 */
#include "support/FolderListing.h"

#include <algorithm>
#include <filesystem>

#include "cxfs/FileInfo.h"

namespace cxsync::test {

std::vector<std::string> listLocker(const cxfs::AbsolutePath& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root.native());
         it != fs::recursive_directory_iterator(); ++it) {
        const auto relative = fs::relative(it->path(), root.native()).string();
        if (relative == ".cxsync") {
            // Without this the iterator would still descend into the folder after the continue.
            // Only the top-level one matches, as the whole relative path is compared.
            it.disable_recursion_pending();
            continue;
        }
        const auto info = cxfs::FileInfo::fromPath(cxfs::AbsolutePath(it->path()));
        std::string kind = "other";
        if (info.isDirectory()) {
            kind = "dir";
        } else if (info.isSymlink()) {
            kind = "link";
        } else if (info.isFile()) {
            kind = info.isOffloaded() ? "placeholder" : "file";
        }
        lines.push_back(relative + " " + kind);
    }
    // Directory iteration has no defined order. Whole lines are compared, so "a dir" sorts before
    // "a/b file".
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace cxsync::test
