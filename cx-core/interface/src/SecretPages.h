#pragma once

#include <cstddef>

namespace cxinterface::secretpages {

// Memory for key material: page-aligned mappings that are locked where the process's lock
// limit allows and always left out of core dumps. Small blocks share pages of one size class,
// so many small keys cost a few pages, not a page each; a larger block has pages of its own.
// A freed block is zeroed at once, its pages unmapped when their last block goes.
// Thread-safe. allocate throws std::bad_alloc when the system has no pages left.
[[nodiscard]] void* allocate(std::size_t size);
// Takes a block of allocate with the size it was asked for; nullptr is ignored.
void release(void* block, std::size_t size) noexcept;

}  // namespace cxinterface::secretpages
