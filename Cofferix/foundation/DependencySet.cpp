/*
 * Backs the typed templates of the set with untyped storage: text keys, type-erased objects and a
 * type tag, checked on every lookup.
 */
#include "foundation/DependencySet.h"

#include <QtGlobal>

namespace cofferix {

void DependencySet::storeEntry(std::string_view key, Entry entry) {
    const std::string name(key);
    if (isSealed()) {
        qFatal("Dependency \"%s\" stored after registration ended", name.c_str());
    }
    m_order.push_back(name);
    m_instances.insert_or_assign(name, std::move(entry));
}

void DependencySet::missing(std::string_view key) {
    qFatal("No dependency registered for \"%s\"", std::string(key).c_str());
}

const DependencySet::Entry* DependencySet::find(std::string_view key, std::type_index type) const {
    const auto it = m_instances.find(key);
    if (it == m_instances.end()) {
        return nullptr;
    }
    // The caller casts the void pointer straight to its own type, which is valid only if that type
    // is the stored one.
    if (it->second.type != type) {
        qFatal("Dependency \"%s\" holds another type than the one asked for", it->first.c_str());
    }
    return &it->second;
}

}  // namespace cofferix
