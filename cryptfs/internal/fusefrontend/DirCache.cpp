/*
 * Keeps directory descriptors and IVs in a fixed ring of slots, with a map from path to slot index
 * for lookups. One mutex guards both, and they change together so that each mapped path leads to
 * its own filled slot. A thread started by the first store empties everything once per period
 * until the destructor stops it.
 */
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
        // Joined with the mutex released, because the expiry thread must take it again to leave
        // its wait.
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    clearLocked();
}

DirCache::Fd DirCache::Lookup(const std::string& dirRelPath, Iv& iv) {
    std::lock_guard lock(m_mutex);
    const auto it = m_slotOf.find(dirRelPath);
    if (it == m_slotOf.end()) {
        return {};
    }
    const Entry& e = m_entries[it->second];
    iv = e.iv;
    return e.fd;
}

void DirCache::Store(const std::string& dirRelPath, const Fd& fd, const Iv& iv) {
    // Descriptors 0 to 2 stay occupied for the whole process.
    if (fd.get() <= 0) {
        tlog::Fatal("Store sanity check failed: fd={} len={}", fd.get(), iv.size());
    }
    std::lock_guard lock(m_mutex);
    // A path is kept in one slot only: a newer store replaces the older one.
    if (const auto it = m_slotOf.find(dirRelPath); it != m_slotOf.end()) {
        clearEntry(m_entries[it->second]);
        m_slotOf.erase(it);
    }
    const size_t index = m_nextIndex;
    // Wraps around after the last slot: (127 + 1) % 128 = 0.
    m_nextIndex = (m_nextIndex + 1) % m_entries.size();
    Entry& e = m_entries[index];
    // The evicted path must leave the map, or looking it up would return the new directory's
    // descriptor and IV.
    if (e.fd.valid()) {
        m_slotOf.erase(e.dirRelPath);
    }
    e.dirRelPath = dirRelPath;
    e.fd = fd;
    e.iv = iv;
    m_slotOf[dirRelPath] = index;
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
    e.fd = {};
    e.dirRelPath.clear();
    e.iv = {};
}

void DirCache::clearLocked() {
    for (auto& e : m_entries) {
        clearEntry(e);
    }
    m_slotOf.clear();
}

void DirCache::expireThread() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // False means the period passed without a stop, so a spurious wakeup clears nothing.
        if (!m_wake.wait_for(lock, m_expiry, [this] { return m_stopping; })) {
            clearLocked();
        }
    }
}

}  // namespace cryptfs::fusefrontend
