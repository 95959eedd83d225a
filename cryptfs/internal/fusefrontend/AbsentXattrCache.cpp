/*
 * Answers repeated queries for missing attributes from a set ordered by path and name, while a
 * generation counter keeps out results that a change has overtaken.
 */
#include "internal/fusefrontend/AbsentXattrCache.h"

namespace cryptfs::fusefrontend {

AbsentXattrCache::AbsentXattrCache(std::chrono::nanoseconds maxAge, size_t capacity)
    : m_maxAge(maxAge), m_capacity(capacity) {}

uint64_t AbsentXattrCache::Generation() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool AbsentXattrCache::IsAbsent(const std::string& path, const std::string& name) const {
    if (m_maxAge <= std::chrono::nanoseconds::zero()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(Entry{path, name, {}});
    return it != m_entries.end() && Clock::now() - it->seen < m_maxAge;
}

void AbsentXattrCache::Store(const std::string& path, const std::string& name,
                             uint64_t generation) {
    if (m_maxAge <= std::chrono::nanoseconds::zero()) {
        return;
    }
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        return;  // something changed while the query ran
    }
    // Aged entries are not removed one by one, so a full set is dropped whole: at a capacity of
    // 4096, the next store leaves one entry.
    if (m_entries.size() >= m_capacity) {
        m_entries.clear();
    }
    Entry e{path, name, now};
    // insert keeps an equal element, so without the erase a renewed absence would retain its old
    // time.
    m_entries.erase(e);
    m_entries.insert(std::move(e));
}

void AbsentXattrCache::Clear() {
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_entries.clear();
}

}  // namespace cryptfs::fusefrontend
