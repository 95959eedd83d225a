#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"

namespace cxsync {

inline constexpr std::uint64_t kUnlimitedDepth = std::numeric_limits<std::uint64_t>::max();

// Every file and directory below `root`, each directory before its content, down to `maxDepth`
// (0: the root's own entries). Left out: hidden entries, symbolic links, unsupported entries
// and everything inside a ".cxsync" folder; visible entries of hidden folders are listed.
// Folders that may not be opened are skipped; an entry that cannot be read is logged ("sync",
// warning) and left out. A missing root gives an empty list. Throws CxSyncException 20 when
// the walk cannot start, std::filesystem::filesystem_error when it fails on the way.
std::vector<cxfs::FileInfo> filesystemSnapshot(const cxfs::AbsolutePath& root,
                                               std::uint64_t maxDepth);

}  // namespace cxsync
