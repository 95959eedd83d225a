/*
 * Hands out byte buffers of whole pages and takes them back for reuse. AllocBuffer and FreeBuffer
 * use the page count as the index into m_pools, under one mutex, so a returned buffer can serve a
 * later request that rounds to the same count.
 */
#include "fuse/BufferPool.h"

#include <unistd.h>

namespace fuse {

size_t BufferPool::PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

Buffer BufferPool::AllocBuffer(size_t size) {
    const size_t page = PageSize();
    size_t sz = size < page ? page : size;
    // The division below finishes the rounding: with 4096-byte pages, 5000 becomes 9096 and then 2
    // pages. Size 0 still gets one page.
    if (sz % page != 0) {
        sz += page;
    }
    const size_t pages = sz / page;
    Buffer b;
    if (pages <= kMaxPooledPages) {
        std::lock_guard lock(m_mutex);
        if (m_pools.size() <= pages) {
            m_pools.resize(pages + 1);
        }
        auto& pool = m_pools[pages];
        if (!pool.empty()) {
            b.data = std::move(pool.back());
            pool.pop_back();
        }
    }
    // Allocated outside the lock. Neither a new nor a reused buffer is cleared, so write before
    // reading.
    if (!b.data) {
        b.data = std::make_unique_for_overwrite<std::byte[]>(pages * page);
    }
    b.capacity = pages * page;
    b.size = size;
    return b;
}

void BufferPool::FreeBuffer(Buffer buf) {
    const size_t page = PageSize();
    if (!buf.data || buf.capacity == 0 || buf.capacity % page != 0) {
        return;
    }
    const size_t pages = buf.capacity / page;
    if (pages > kMaxPooledPages) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_pools.size() <= pages) {
        m_pools.resize(pages + 1);
    }
    if (m_pools[pages].size() < kMaxPooledPerSize) {
        m_pools[pages].push_back(std::move(buf.data));
    }
}

size_t BufferPool::PooledBytes() const {
    std::lock_guard lock(m_mutex);
    size_t bytes = 0;
    for (size_t pages = 0; pages < m_pools.size(); ++pages) {
        bytes += m_pools[pages].size() * pages * PageSize();
    }
    return bytes;
}

}  // namespace fuse
