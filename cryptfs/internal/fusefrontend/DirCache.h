#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace cryptfs::fusefrontend {

// Remembers the cipher directories of the last three plain directories with their IVs, so
// that consecutive requests in one directory skip the walk down the cipher tree. Entries are
// forgotten about once a period (1 s) by an expiry thread that starts with the first Store
// and ends with the cache, so it never outlives its mount. Thread-safe.
class DirCache {
public:
    using Iv = std::array<uint8_t, 16>;

    explicit DirCache(std::chrono::milliseconds expiry = std::chrono::seconds(1));
    DirCache(const DirCache&) = delete;
    DirCache& operator=(const DirCache&) = delete;
    ~DirCache();

    // A duplicate of the cached descriptor (the caller closes it) and the IV, or -1 on a miss.
    int Lookup(const std::string& dirRelPath, Iv& iv);
    // Keeps a duplicate of fd; the caller keeps its own. Replaces slots round-robin.
    void Store(const std::string& dirRelPath, int fd, const Iv& iv);
    void Clear();

    // Whether the expiry thread has been started (for tests).
    [[nodiscard]] bool expiryRunning();

private:
    struct Entry {
        std::string dirRelPath;
        int fd = -1;  // empty when <= 0
        Iv iv{};
    };
    static void clearEntry(Entry& e);
    void clearLocked();
    void expireThread();

    std::mutex m_mutex;
    std::array<Entry, 3> m_entries;
    int m_nextIndex = 0;
    bool m_expireThreadRunning = false;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::chrono::milliseconds m_expiry;
    std::thread m_thread;
};

}  // namespace cryptfs::fusefrontend
