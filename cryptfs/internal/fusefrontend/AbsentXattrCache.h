#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace cryptfs::fusefrontend {

// Remembers which user attributes a path was found not to have, so that programs asking
// every entry for the same absent names (a sync scan does) are answered without opening
// the file. Changes through the volume clear it all: any attribute set or removal (a hard
// link gives a file several paths), and any removal or rename, through which alone a path
// can come to name another file. Entries also age out after
// the volume's attribute timeout, so a change made beside the volume shows as quickly as
// the kernel's own caches let it. A query that began before a clear never stores its
// result afterwards. Thread-safe.
class AbsentXattrCache {
public:
    using Clock = std::chrono::steady_clock;

    explicit AbsentXattrCache(std::chrono::nanoseconds maxAge = std::chrono::seconds(1),
                              size_t capacity = 4096);

    // The generation to hand to Store for a query that starts now.
    [[nodiscard]] uint64_t Generation() const;
    // Whether the path is known to lack the attribute.
    [[nodiscard]] bool IsAbsent(const std::string& path, const std::string& name) const;
    // Records an absence seen by a query that started at the given generation.
    void Store(const std::string& path, const std::string& name, uint64_t generation);
    void Clear();

private:
    struct Entry {
        std::string path;
        std::string name;
        Clock::time_point seen;
        bool operator<(const Entry& o) const {
            return std::tie(path, name) < std::tie(o.path, o.name);
        }
    };

    std::chrono::nanoseconds m_maxAge;
    size_t m_capacity;
    mutable std::mutex m_mutex;
    std::set<Entry> m_entries;
    uint64_t m_generation = 0;
};

}  // namespace cryptfs::fusefrontend
