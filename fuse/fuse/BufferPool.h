#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace fuse {

// A pooled byte buffer: `capacity` is a whole number of pages.
struct Buffer {
    std::unique_ptr<std::byte[]> data;
    size_t capacity = 0;
    size_t size = 0;

    [[nodiscard]] std::span<std::byte> span() const { return {data.get(), size}; }
    explicit operator bool() const { return data != nullptr; }
};

// Buffers of whole pages, pooled per page count. Thread-safe. The pool is bounded: buffers
// above kMaxPooledPages are never kept, and at most kMaxPooledPerSize of each size are.
class BufferPool {
public:
    static constexpr size_t kMaxPooledPages = 256;
    static constexpr size_t kMaxPooledPerSize = 64;

    Buffer AllocBuffer(size_t size);
    void FreeBuffer(Buffer buf);
    // Bytes held by buffers waiting in the pool.
    [[nodiscard]] size_t PooledBytes() const;

    static size_t PageSize();

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::unique_ptr<std::byte[]>>> m_pools;  // index: page count
};

}  // namespace fuse
