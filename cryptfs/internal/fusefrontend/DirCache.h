#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "internal/syscallcompat/UniqueFd.h"

namespace cryptfs::fusefrontend {

// Remembers the cipher directories of the last kSlots plain directories with their IVs, so
// that requests in recently used directories skip the walk down the cipher tree (an unpacked
// tree or a build touches many folders in turn; a miss costs several system calls per level). Entries are forgotten about once a
// period (1 s) by an expiry thread that starts with the first Store and ends with the cache,
// so it never outlives its mount. The descriptors are shared with the callers, which saves a
// duplicate and a close per request; a cleared entry's descriptor closes with its last user.
// Thread-safe.
class DirCache {
public:
    using Iv = std::array<uint8_t, 16>;
    static constexpr size_t kSlots = 128;

    // A cipher directory's descriptor, shared with the cache.
    class Fd {
    public:
        Fd() = default;
        explicit Fd(syscallcompat::UniqueFd fd)
            : m_fd(std::make_shared<const syscallcompat::UniqueFd>(std::move(fd))) {}
        [[nodiscard]] int get() const { return m_fd ? m_fd->get() : -1; }
        [[nodiscard]] bool valid() const { return get() >= 0; }

    private:
        std::shared_ptr<const syscallcompat::UniqueFd> m_fd;
    };

    explicit DirCache(std::chrono::milliseconds expiry = std::chrono::seconds(1));
    DirCache(const DirCache&) = delete;
    DirCache& operator=(const DirCache&) = delete;
    ~DirCache();

    // The cached descriptor and the IV, or an invalid descriptor on a miss.
    Fd Lookup(const std::string& dirRelPath, Iv& iv);
    // Shares fd with the cache. Replaces slots round-robin.
    void Store(const std::string& dirRelPath, const Fd& fd, const Iv& iv);
    void Clear();

    // Whether the expiry thread has been started (for tests).
    [[nodiscard]] bool expiryRunning();

private:
    struct Entry {
        std::string dirRelPath;
        Fd fd;  // empty when not valid
        Iv iv{};
    };
    static void clearEntry(Entry& e);
    void clearLocked();
    void expireThread();

    std::mutex m_mutex;
    std::array<Entry, kSlots> m_entries;
    std::unordered_map<std::string, size_t> m_slotOf;  // path of each filled slot
    size_t m_nextIndex = 0;
    bool m_expireThreadRunning = false;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::chrono::milliseconds m_expiry;
    std::thread m_thread;
};

}  // namespace cryptfs::fusefrontend
