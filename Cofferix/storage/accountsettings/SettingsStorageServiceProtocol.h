#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "storage/accountsettings/SettingsStorageRepositoryObserver.h"

namespace cofferix {

// The user's server-side settings held in memory: the list, the option item it came from and
// the observers that take every change back to the account service.
class SettingsStorageServiceProtocol {
public:
    virtual ~SettingsStorageServiceProtocol() = default;

    // Copies; a reader takes the first entry of a key.
    virtual api::StorageValues storageValues() const = 0;
    virtual std::optional<api::LockerItem> optionItem() const = 0;
    // The first entry's value of `key`, none when not set.
    virtual std::optional<std::string> value(api::StorageValueKey key) const = 0;

    virtual void setValue(const std::string& value, api::StorageValueKey key) = 0;
    // The UTF-8 bytes of the private (true) or public cloud key text of "cloud_keys", or none.
    virtual std::optional<CXSecretBytes> cloudKeysValue(bool isPrivate) const = 0;
    virtual void addObserver(std::shared_ptr<SettingsStorageRepositoryObserver> observer) = 0;

    // List and item together, after an option item was opened.
    virtual void replaceContent(api::StorageValues values,
                                std::optional<api::LockerItem> optionItem) = 0;
    // At sign-out: list, item and observers.
    virtual void clear() = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SettingsStorageServiceProtocol);
