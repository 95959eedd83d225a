#pragma once

#include <string>

namespace cofferix {

// Told of every change of the server-side settings list, on the setter's thread and outside the
// repository's lock. Must return at once: setValue never waits for the network.
class SettingsStorageRepositoryObserver {
public:
    virtual ~SettingsStorageRepositoryObserver() = default;
    virtual void storageValueDidChange(const std::string& key, const std::string& value) = 0;
};

}  // namespace cofferix
