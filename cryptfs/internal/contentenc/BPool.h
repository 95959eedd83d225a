#pragma once

#include <mutex>
#include <vector>

#include "internal/cryptocore/Bytes.h"

namespace cryptfs::contentenc {

// A cache of buffers of one fixed length. Safe for concurrent use; it may drop kept buffers
// at any time.
class bPool {
public:
    explicit bPool(size_t len, size_t keep) : m_len(len), m_keep(keep) {}

    size_t Len() const { return m_len; }
    // A buffer of exactly Len() bytes (size and capacity), reused or new.
    Bytes Get();
    // A buffer of n <= Len() bytes with capacity Len(), reused or new.
    Bytes Get(size_t n);
    // Takes back a buffer whose capacity is Len(); any other buffer stops the process.
    void Put(Bytes&& buf);

private:
    size_t m_len;
    size_t m_keep;
    std::mutex m_mutex;
    std::vector<Bytes> m_free;
};

}  // namespace cryptfs::contentenc
