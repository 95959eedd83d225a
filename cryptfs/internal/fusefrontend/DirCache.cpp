#include "internal/fusefrontend/DirCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

DirCache::DirCache(std::chrono::milliseconds expiry) : m_expiry(expiry) {}

DirCache::~DirCache() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    clearLocked();
}

int DirCache::Lookup(const std::string& dirRelPath, Iv& iv) {
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries) {
        if (e.fd <= 0 || e.dirRelPath != dirRelPath) {
            continue;
        }
        int fd = ::fcntl(e.fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            tlog::warnLog.Printf("dirCache.Lookup: Dup failed: {}", std::strerror(errno));
            return -1;
        }
        // Descriptors 0 to 2 stay occupied for the whole process.
        if (fd <= 0) {
            tlog::Fatal("Lookup sanity check failed: fd={} len={}", fd, e.iv.size());
        }
        iv = e.iv;
        return fd;
    }
    return -1;
}

void DirCache::Store(const std::string& dirRelPath, int fd, const Iv& iv) {
    if (fd <= 0) {
        tlog::Fatal("Store sanity check failed: fd={} len={}", fd, iv.size());
    }
    std::lock_guard lock(m_mutex);
    Entry& e = m_entries[static_cast<size_t>(m_nextIndex)];
    m_nextIndex = (m_nextIndex + 1) % static_cast<int>(m_entries.size());
    clearEntry(e);
    int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) {
        tlog::warnLog.Printf("dirCache.Store: Dup failed: {}", std::strerror(errno));
        return;
    }
    e.dirRelPath = dirRelPath;
    e.fd = dup;
    e.iv = iv;
    if (!m_expireThreadRunning && !m_stopping) {
        m_expireThreadRunning = true;
        m_thread = std::thread([this] { expireThread(); });
    }
}

void DirCache::Clear() {
    std::lock_guard lock(m_mutex);
    clearLocked();
}

bool DirCache::expiryRunning() {
    std::lock_guard lock(m_mutex);
    return m_expireThreadRunning;
}

void DirCache::clearEntry(Entry& e) {
    if (e.fd > 0 && ::close(e.fd) != 0) {
        tlog::warnLog.Printf("dirCache.Clear: Close failed: {}", std::strerror(errno));
    }
    e.fd = -1;
    e.dirRelPath.clear();
    e.iv = {};
}

void DirCache::clearLocked() {
    for (auto& e : m_entries) {
        clearEntry(e);
    }
}

void DirCache::expireThread() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_wake.wait_for(lock, m_expiry, [this] { return m_stopping; })) {
            clearLocked();
        }
    }
}

}  // namespace cryptfs::fusefrontend
