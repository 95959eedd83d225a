#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage/accountsettings/SettingsStorageServiceProtocol.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CryptoToolbox;
class DependencySet;

// The one holder of the server-side settings of the process. A single mutex guards the list,
// the option item and the observer list, so callers on any thread, the option item service's
// writer and a load's queue never see half a change. Readers get copies; observers are called
// after the lock is released, on the setter's thread, so an observer may read back at once.
class SettingsStorageRepository final : public SettingsStorageServiceProtocol {
public:
    SettingsStorageRepository(vexo::Logger& logger, std::shared_ptr<const CryptoToolbox> toolbox);

    // The process-wide instance, created empty on first use.
    static std::shared_ptr<SettingsStorageRepository> shared();

    api::StorageValues storageValues() const override;
    std::optional<api::LockerItem> optionItem() const override;
    std::optional<std::string> value(api::StorageValueKey key) const override;
    void setValue(const std::string& value, api::StorageValueKey key) override;
    std::optional<CXSecretBytes> cloudKeysValue(bool isPrivate) const override;
    void addObserver(std::shared_ptr<SettingsStorageRepositoryObserver> observer) override;
    void replaceContent(api::StorageValues values,
                        std::optional<api::LockerItem> optionItem) override;
    void clear() override;

private:
    vexo::Logger& m_logger;
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
    mutable std::mutex m_mutex;
    api::StorageValues m_storageValues;
    std::optional<api::LockerItem> m_optionItem;
    std::vector<std::shared_ptr<SettingsStorageRepositoryObserver>> m_settingsObservers;
};

// The setting rule on a list: the first entry of the key takes the value in place, else an entry
// is appended.
void putValue(api::StorageValues& values, const std::string& key, const std::string& value);

// Stores the shared repository under SettingsStorageServiceProtocol.
void registerSettingsStorage(DependencySet& set);

}  // namespace cofferix
