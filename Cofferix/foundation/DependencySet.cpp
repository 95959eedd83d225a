#include "foundation/DependencySet.h"

#include <QtGlobal>

namespace cofferix {

void DependencySet::storeEntry(std::string_view key, Entry entry) {
    const std::string name(key);
    if (isSealed()) {
        qFatal("Dependency \"%s\" stored after registration ended", name.c_str());
    }
    m_instances.insert_or_assign(name, std::move(entry));
}

const DependencySet::Entry* DependencySet::find(std::string_view key, std::type_index type) const {
    const auto it = m_instances.find(key);
    if (it == m_instances.end()) {
        return nullptr;
    }
    if (it->second.type != type) {
        qFatal("Dependency \"%s\" holds another type than the one asked for", it->first.c_str());
    }
    return &it->second;
}

}  // namespace cofferix
