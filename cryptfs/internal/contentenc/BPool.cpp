#include "internal/contentenc/BPool.h"

#include "internal/tlog/Log.h"

namespace cryptfs::contentenc {

Bytes bPool::Get() { return Get(m_len); }

Bytes bPool::Get(size_t n) {
    if (n > m_len) {
        tlog::Fatal("wrong len={}, want at most {}", n, m_len);
    }
    Bytes buf;
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            buf = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (buf.capacity() == 0) {
        buf.reserve(m_len);
    }
    // Growing a vector zeroes the new part: a reused buffer sized down by its last user
    // costs only the bytes asked for now, not the whole length.
    buf.resize(n);
    if (buf.capacity() != m_len) {
        tlog::Fatal("wrong len={}, want={}", buf.capacity(), m_len);
    }
    return buf;
}

void bPool::Put(Bytes&& buf) {
    if (buf.capacity() != m_len) {
        tlog::Fatal("wrong len={}, want={}", buf.capacity(), m_len);
    }
    std::lock_guard lock(m_mutex);
    if (m_free.size() < m_keep) {
        m_free.push_back(std::move(buf));
    }
    buf = Bytes();
}

}  // namespace cryptfs::contentenc
