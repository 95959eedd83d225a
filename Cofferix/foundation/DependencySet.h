#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "foundation/ServiceName.h"

namespace cofferix {

// The store of the application's long-lived services, one object per interface name. Filled on
// the GUI thread at start-up, then sealed: after seal() it is only read, so lookups from any
// thread take no lock. Storing after the seal, or reading an entry as another type than it was
// stored as, stops the process with a message naming the key: both are wiring faults.
class DependencySet {
public:
    DependencySet() = default;
    DependencySet(const DependencySet&) = delete;
    DependencySet& operator=(const DependencySet&) = delete;

    // Stores `object` under T's name; an entry under that name is replaced.
    template <class T>
    void store(std::shared_ptr<T> object) {
        storeEntry(ServiceName<T>::value, Entry{std::move(object), std::type_index(typeid(T))});
    }

    // The object stored under T's name, or null when there is none (the optional lookup).
    template <class T>
    std::shared_ptr<T> resolve() const {
        const Entry* entry = find(ServiceName<T>::value, std::type_index(typeid(T)));
        return entry ? std::static_pointer_cast<T>(entry->object) : nullptr;
    }

    // The object stored under T's name; none stops the process with a message naming the key: a
    // service asked for before it is registered is a wiring fault.
    template <class T>
    std::shared_ptr<T> require() const {
        std::shared_ptr<T> object = resolve<T>();
        if (!object) {
            missing(ServiceName<T>::value);
        }
        return object;
    }

    void seal() { m_sealed.store(true, std::memory_order_release); }
    bool isSealed() const { return m_sealed.load(std::memory_order_acquire); }
    std::size_t count() const { return m_instances.size(); }
    // Every key in the order it was stored.
    const std::vector<std::string>& keysInOrder() const { return m_order; }

private:
    struct Entry {
        std::shared_ptr<void> object;
        std::type_index type;
    };

    void storeEntry(std::string_view key, Entry entry);
    const Entry* find(std::string_view key, std::type_index type) const;
    [[noreturn]] static void missing(std::string_view key);

    std::map<std::string, Entry, std::less<>> m_instances;
    std::vector<std::string> m_order;
    std::atomic<bool> m_sealed{false};
};

}  // namespace cofferix
