#pragma once

#include <vector>

#include "fuse/Types.h"

namespace cryptfs::fusefrontend {

// Reads the backing inodes of a folder being listed, on a few helper threads, ahead of the
// per-entry look-ups that a listing with attributes makes one after another. On a cold cache
// those wait for the disk one at a time; started side by side, the reads overlap. Nothing is
// returned: the look-ups find the inodes cached. A folder whose inodes are cached already is
// left alone, which one timed look-up tells.
class ListingPrefetch {
public:
    // `entries` are the backing folder's own; `dirfd` stays the caller's and the helpers work
    // on a duplicate. The names are copied only for a folder that is cold.
    static void Start(int dirfd, const std::vector<fuse::DirEntry>& entries);
};

}  // namespace cryptfs::fusefrontend
