#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace bridge {

// A process-wide map from (type, identity of the object wrapped) to a weak reference to the
// wrapper, so one wrapped object has at most one living wrapper. Thread-safe; every step runs
// under one mutex. A wrapper calls `forget` from its destructor.
class ObjectCache {
public:
    // The living T entered for `identity`, else the one `make()` returns, entered weakly.
    // `make` runs under the lock and must not use this cache; if it throws nothing is entered.
    template <typename T, typename Make>
    std::shared_ptr<T> obtain(const void* identity, Make&& make) {
        const std::lock_guard lock(m_mutex);
        const Key key{std::type_index(typeid(T)), identity};
        auto [entry, inserted] = m_entries.try_emplace(key);
        if (!inserted) {
            if (auto alive = entry->second.lock()) {
                return std::static_pointer_cast<T>(std::move(alive));
            }
        }
        std::shared_ptr<T> made;
        try {
            made = std::forward<Make>(make)();
        } catch (...) {
            m_entries.erase(entry);
            throw;
        }
        entry->second = made;
        return made;
    }

    // Drops the entry of a wrapper that is gone; an entry whose wrapper still lives (one made
    // anew for the same identity meanwhile) stays.
    template <typename T>
    void forget(const void* identity) noexcept {
        forget(std::type_index(typeid(T)), identity);
    }

    // Entries held, living or not.
    std::size_t size() const;

private:
    using Key = std::pair<std::type_index, const void*>;

    void forget(std::type_index type, const void* identity) noexcept;

    mutable std::mutex m_mutex;
    std::map<Key, std::weak_ptr<void>> m_entries;
};

}  // namespace bridge
