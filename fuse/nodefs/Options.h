#pragma once

#include <chrono>
#include <optional>

#include "fuse/Types.h"

namespace nodefs {

// Options of one mount's inode tree.
struct Options {
    std::chrono::nanoseconds EntryTimeout{0};
    std::chrono::nanoseconds AttrTimeout{0};
    // 0 turns negative entries off.
    std::chrono::nanoseconds NegativeTimeout{0};
    // Replaces the owner in every entry and attribute reply.
    std::optional<fuse::Owner> Owner;
    bool Debug = false;
    // A name already in the tree is still looked up through the parent's Lookup.
    bool LookupKnownChildren = false;
};

}  // namespace nodefs
