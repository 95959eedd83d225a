/*
 * Runs malloc_trim(0) under a process-wide mutex, built on first use.
 */
#include "fuse/Heap.h"

#include <malloc.h>

#include <mutex>

namespace fuse {

void TrimHeap()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    ::malloc_trim(0);
}

}  // namespace fuse
