#pragma once

#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ComponentHarness.h"
#include "api/records/LockerItem.h"
#include "api/records/StorageValue.h"
#include "identity/items/FolderItemsService.h"
#include "identity/items/IdentityItemFactory.h"
#include "storage/settings/PersistentStorage.h"

namespace itemstest {

// The emulator's signed-in account `me` as the stored current user (its uuid, its identity with
// the keys the test holds), with the folder items service and the item factory over it.
class ItemsHarness : public componenttest::ComponentHarness {
public:
    void SetUp() override;

    // Stores `person` as the current user; `member` adds an organisation membership.
    void storeUser(const componenttest::Person& person, bool member = false);
    void forgetUser();

    // An item of `me` made by the factory, or that item created through the items request.
    api::LockerItem makeItem(const api::StorageValues& settings,
                             const std::string& type = "option");
    api::LockerItem postItem(const api::LockerItem& item);
    // The item as the listing of `me` shows it now, with its secret members.
    api::LockerItem listed(const std::string& itemId);

    // What the item's value and secret decrypt to with `owner`'s identity keys.
    std::string decryptValue(const api::LockerItem& item) const;
    std::string decryptSecret(const api::LockerItem& item) const;
    CXSecretBytes openItemPrivateKey(const api::LockerItem& item) const;
    CXSecretBytes openSecretPrivateKey(const api::LockerItem& item) const;
    // The Base64 text form of a key, as the toolbox's decryption takes it.
    CXSecretBytes keyText(const CXSecretBytes& key) const;

    // The request log's bodies of the PUTs of the items path since the case began.
    nlohmann::json sentPuts() const;

    QTemporaryDir m_settingsFolder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<cofferix::FolderItemsService> m_folderItems;
    cofferix::IdentityItemFactory m_factory = cofferix::IdentityItemFactory::standard();
};

}  // namespace itemstest
