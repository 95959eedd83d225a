#pragma once

#include <cstddef>

namespace cryptfs::cryptocore {

// Key schedules live inside the crypto library's cipher contexts, in memory it allocates
// itself. While a KeyMemoryScope lives on a thread, the library's allocations on that thread
// come from pages that are left out of core dumps (MADV_DONTDUMP) and zeroed when freed; all
// other allocations go straight to malloc. Keyed contexts are made once and pooled, so the
// scope costs nothing per block.
//
// The allocator hooks can only be installed before the library's first allocation in the
// process; this file installs them when the program or library is loaded. When that was too
// late (or the reserved pages run out), allocations simply stay ordinary ones.
class KeyMemoryScope {
public:
    KeyMemoryScope();
    ~KeyMemoryScope();
    KeyMemoryScope(const KeyMemoryScope&) = delete;
    KeyMemoryScope& operator=(const KeyMemoryScope&) = delete;
};

// Whether the hooks are in place.
bool KeyMemoryActive();
// Bytes currently handed out from the excluded pages.
size_t KeyMemoryInUse();

}  // namespace cryptfs::cryptocore
