#include "internal/contentenc/BPool.h"

#include "internal/tlog/Log.h"

namespace cryptfs::contentenc {

Bytes bPool::Get() {
    Bytes buf;
    {
        std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            buf = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (buf.capacity() == 0) {
        buf = Bytes(m_len);
    }
    buf.resize(m_len);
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
