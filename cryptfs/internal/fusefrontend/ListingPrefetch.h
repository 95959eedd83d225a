#pragma once

#include <string>
#include <vector>

namespace cryptfs::fusefrontend {

// Reads the backing inodes of a folder being listed, on a few helper threads, ahead of the
// per-entry look-ups that a listing with attributes makes one after another. On a cold cache
// those wait for the disk one at a time; started side by side, the reads overlap. Nothing is
// returned: the look-ups find the inodes cached. A folder whose inodes are cached already is
// left alone, which one timed look-up tells.
class ListingPrefetch {
public:
    // `dirfd` stays the caller's; the helpers work on a duplicate.
    static void Start(int dirfd, std::vector<std::string> names);
};

}  // namespace cryptfs::fusefrontend
