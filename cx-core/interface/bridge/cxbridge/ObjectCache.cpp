/*
 * Holds the parts of the object cache that don't depend on the wrapper type.
 */
#include "cxbridge/ObjectCache.h"

namespace bridge {

std::size_t ObjectCache::size() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void ObjectCache::forget(std::type_index type, const void* identity) noexcept {
    const std::lock_guard lock(m_mutex);
    // A new wrapper may have been entered between the old one's last release and this lock;
    // erasing its entry would allow a second living wrapper.
    if (const auto entry = m_entries.find(Key{type, identity});
        entry != m_entries.end() && entry->second.expired()) {
        m_entries.erase(entry);
    }
}

}  // namespace bridge
