#pragma once

namespace fuse {

// Gives freed memory back to the system (malloc_trim). Trims run one at a time: where another
// allocator stands in for glibc's (a sanitizer's, a preloaded one), glibc sets its own up
// lazily on the first trim, and two first trims at once walk a half-made arena list.
void TrimHeap();

}  // namespace fuse
