#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "account/records/UserOrganizationKey.h"
#include "api/records/LockerItem.h"
#include "api/records/OrganizationItemKey.h"
#include "api/records/StorageValue.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/ItemValueMaterial.h"
#include "identity/records/IdentityItemKeyFactory.h"
#include "lockers/records/FolderItemValue.h"
#include "semver/SemanticVersion.h"

namespace cofferix {

// Every member below throws CommonError (convertToBinFailed, encryptKeyFailed,
// failedToSealMessage, the toolbox's key and signing errors) or, for the root folder,
// RootFolderItemCreationError; nothing is kept from a failed call.

// The all-zero UUID that every organisation root folder names as its organisation entry's
// identity key id.
inline constexpr const char* nilIdentityKeyId = "00000000-0000-0000-0000-000000000000";

class RootFolderItemCreationable {
public:
    virtual ~RootFolderItemCreationable() = default;
    virtual api::LockerItem makeRootFolderItem(
        const std::string& itemId, const std::string& identityKeyId,
        const CXSecretBytes& identitySecretKey, std::span<const std::uint8_t> identityPublicKey,
        const UserOrganizationKey& organizationKey) const = 0;
};

// The keys of an existing item that its organisation fields give the organisation.
struct ItemPrivateKeys {
    CXSecretBytes itemPrivateKey;
    CXSecretBytes secretPrivateKey;
};

class OptionItemCreationable {
public:
    virtual ~OptionItemCreationable() = default;
    virtual api::LockerItem createItem(const api::StorageValues& settings, const std::string& type,
                                       const std::string& itemId, const std::string& identityKeyId,
                                       std::span<const std::uint8_t> identityPublicKey,
                                       const CXSecretBytes& identitySecretKey) const = 0;
    virtual api::LockerItem makeOptionItem(const std::string& itemId,
                                           const api::StorageValues& settings,
                                           const std::string& identityKeyId,
                                           std::span<const std::uint8_t> identityPublicKey,
                                           const CXSecretBytes& identitySecretKey,
                                           const UserOrganizationKey& organizationKey) const = 0;
    // The item's own private keys sealed to the organisation key, so that the organisation can
    // open the item it is given; the settings are not part of the fields.
    virtual api::OrganizationModel makeOrganizationFields(
        const api::StorageValues& settings, std::span<const std::uint8_t> identityPublicKey,
        const CXSecretBytes& identitySecretKey, const UserOrganizationKey& organizationKey,
        const ItemPrivateKeys& itemKeys) const = 0;
};

// Folder items made when a locker of the older kind moves to a vault item.
class FolderItemMigrationable {
public:
    virtual ~FolderItemMigrationable() = default;
    virtual api::LockerItem createItem(const FolderItemValue& value, const std::string& type,
                                       const std::string& itemId, const std::string& identityKeyId,
                                       std::span<const std::uint8_t> identityPublicKey,
                                       const CXSecretBytes& identitySecretKey) const = 0;
};

// Builds new identity items: fresh item keys, the value and an empty secret encrypted, the keys
// sealed, everything signed. Pure computation on the caller's thread; safe from any thread.
class IdentityItemFactory final : public RootFolderItemCreationable,
                                  public OptionItemCreationable,
                                  public FolderItemMigrationable {
public:
    IdentityItemFactory(semver::SemanticVersion keyVersion,
                        std::shared_ptr<const IdentityItemKeyCreatable> itemKeyFactory,
                        semver::SemanticVersion configVersion,
                        CryptoToolbox toolbox = CryptoToolbox());
    // Key version 1.2.0, an IdentityItemKeyFactory and configuration version 3.0.0.
    static IdentityItemFactory standard(CryptoToolbox toolbox = CryptoToolbox());

    // The value's JSON encrypted under a new value key, with a new item key pair; the item
    // private key is sealed to `recipientPublicKey`, else to `ownerPublicKey`.
    ItemValueMaterial makeValueMaterial(
        const api::StorageValues& value, std::span<const std::uint8_t> ownerPublicKey,
        const CXSecretBytes& identitySecretKey,
        std::optional<std::span<const std::uint8_t>> recipientPublicKey = std::nullopt) const;
    ItemValueMaterial makeValueMaterial(
        const std::string& value, std::span<const std::uint8_t> ownerPublicKey,
        const CXSecretBytes& identitySecretKey,
        std::optional<std::span<const std::uint8_t>> recipientPublicKey = std::nullopt) const;
    ItemValueMaterial makeValueMaterial(
        const FolderItemValue& value, std::span<const std::uint8_t> ownerPublicKey,
        const CXSecretBytes& identitySecretKey,
        std::optional<std::span<const std::uint8_t>> recipientPublicKey = std::nullopt) const;

    api::LockerItem createItem(const api::StorageValues& settings, const std::string& type,
                               const std::string& itemId, const std::string& identityKeyId,
                               std::span<const std::uint8_t> identityPublicKey,
                               const CXSecretBytes& identitySecretKey) const override;
    api::LockerItem createItem(const FolderItemValue& value, const std::string& type,
                               const std::string& itemId, const std::string& identityKeyId,
                               std::span<const std::uint8_t> identityPublicKey,
                               const CXSecretBytes& identitySecretKey) const override;
    api::LockerItem makeOptionItem(const std::string& itemId, const api::StorageValues& settings,
                                   const std::string& identityKeyId,
                                   std::span<const std::uint8_t> identityPublicKey,
                                   const CXSecretBytes& identitySecretKey,
                                   const UserOrganizationKey& organizationKey) const override;
    api::OrganizationModel makeOrganizationFields(const api::StorageValues& settings,
                                                  std::span<const std::uint8_t> identityPublicKey,
                                                  const CXSecretBytes& identitySecretKey,
                                                  const UserOrganizationKey& organizationKey,
                                                  const ItemPrivateKeys& itemKeys) const override;
    // The organisation root folder, filed in the organisation key's first "vaults" item;
    // RootFolderItemCreationError missingOrganizationVault without one.
    api::LockerItem makeRootFolderItem(const std::string& itemId, const std::string& identityKeyId,
                                       const CXSecretBytes& identitySecretKey,
                                       std::span<const std::uint8_t> identityPublicKey,
                                       const UserOrganizationKey& organizationKey) const override;

    const semver::SemanticVersion& keyVersion() const { return m_keyVersion; }
    const semver::SemanticVersion& configVersion() const { return m_configVersion; }

private:
    ItemValueMaterial materialOfJson(const std::string& json,
                                     const CXSecretBytes& identitySecretKey,
                                     std::span<const std::uint8_t> recipientPublicKey) const;
    api::LockerItem assemble(
        const std::string& itemId, const std::string& type, const std::string& identityKeyId,
        std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey,
        const ItemValueMaterial& value, const ItemValueMaterial& secret,
        const std::optional<api::OrganizationModel>& organization = {},
        std::optional<api::OrganizationItemKey> organizationItemKey = {}) const;
    api::OrganizationModel makeOrganizationModel(const UserOrganizationKey& organizationKey,
                                                 const CXSecretBytes& identitySecretKey,
                                                 const ItemPrivateKeys& keys) const;
    api::OrganizationItemKey makeRootFolderOrganizationItemKey(
        const UserOrganizationItem& vaults, const ItemValueMaterial& value,
        const ItemValueMaterial& secret) const;

    semver::SemanticVersion m_keyVersion;
    std::shared_ptr<const IdentityItemKeyCreatable> m_itemKeyFactory;
    semver::SemanticVersion m_configVersion;
    CryptoToolbox m_toolbox;
};

// The current local time as new items carry it: "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", no zone.
std::string itemDateText();

}  // namespace cofferix
