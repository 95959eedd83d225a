/*
 * Keeps the path-bar setting in the persistent storage and tells registered listeners when it is
 * toggled. Nothing is cached here, so the storage must not be null.
 */
#include "browser/models/LockerViewSettingsStore.h"

#include <algorithm>

#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

LockerViewSettingsStore::LockerViewSettingsStore(std::shared_ptr<PersistentStorage> storage)
    : m_storage(std::move(storage)) {}

LockerViewSettingsStore& LockerViewSettingsStore::shared() {
    static LockerViewSettingsStore store(PersistentStorage::shared());
    return store;
}

bool LockerViewSettingsStore::isPathBarVisible() const {
    return m_storage->get(defaultsKeys::showPathBar);
}

void LockerViewSettingsStore::addPathBarSettingListener(PathBarSettingListener& listener,
                                                        QObject& owner) {
    m_listeners.push_back({&listener, &owner});
}

void LockerViewSettingsStore::togglePathBarVisibility() {
    // Stored before anyone is told, because listeners read the new value themselves.
    m_storage->update(defaultsKeys::showPathBar, [](bool& shown) { shown = !shown; });
    std::erase_if(m_listeners, [](const Registration& entry) { return entry.owner.isNull(); });
    // A listener may register more while it is told; those hear the next toggle.
    const std::vector<Registration> told = m_listeners;
    // Walks the copy, since a registration made meanwhile could reallocate m_listeners.
    for (const Registration& entry : told) {
        // Tested again because an earlier listener may have destroyed this one's owner since the
        // clean-up above.
        if (entry.owner) {
            entry.listener->pathBarSettingDidChange();
        }
    }
}

}  // namespace cofferix
