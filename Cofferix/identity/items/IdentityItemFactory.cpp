/*
 * Builds complete encrypted items in two stages. First materialOfJson runs twice, for the value
 * and for the secret, each time with a new key pair and value key; then assemble joins the two
 * results with an item key for the identity. Option and root folder items also get organisation
 * fields, in which the same two private keys are sealed to the organisation's public keys. The
 * materials given to assemble must therefore be the ones whose keys went into those fields. The
 * members are const and keep nothing between calls.
 */
#include "identity/items/IdentityItemFactory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "api/components/LockerItemKeyMaterial.h"
#include "api/records/JsonWriter.h"
#include "common/CommonError.h"
#include "identity/items/RootFolderItemCreationError.h"

namespace cofferix {

namespace {

// Both the assembled item and the root folder's organisation entry take this label from here, so
// the two agree. It has to match the cipher that materialOfJson uses.
constexpr const char* kDekInfo = "XChaCha20-Poly1305-IETF";

// A view, not a copy: the text must outlive its use and stay unchanged meanwhile.
std::span<const std::uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string itemDateText() {
    // The clock is read once, so the seconds and the fraction belong to the same instant.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm local{};
    // localtime_r fills the caller's own struct; std::localtime shares one buffer, which
    // concurrent calls could overwrite.
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // strftime's length leaves out the terminator, so the fraction starts on top of it: 19
    // characters, then 7 more, well within the 40. The zero padding keeps the digits' weight: 4200
    // microseconds become ".004200", not ".4200". A remainder takes the sign of the dividend, so a
    // time before 1970 can give -250000, which is written as 750000.
    std::snprintf(text + length, sizeof text - length, ".%06lld",
                  static_cast<long long>(micros < 0 ? micros + 1000000 : micros));
    return text;
}

IdentityItemFactory::IdentityItemFactory(
    semver::SemanticVersion keyVersion,
    std::shared_ptr<const IdentityItemKeyCreatable> itemKeyFactory,
    semver::SemanticVersion configVersion, CryptoToolbox toolbox)
    : m_keyVersion(std::move(keyVersion)),
      m_itemKeyFactory(std::move(itemKeyFactory)),
      m_configVersion(std::move(configVersion)),
      m_toolbox(std::move(toolbox)) {}

// The same toolbox goes to the item key factory and to the new object, so a test's toolbox serves
// both halves of the work.
IdentityItemFactory IdentityItemFactory::standard(CryptoToolbox toolbox) {
    return IdentityItemFactory(semver::SemanticVersion(1, 2, 0),
                               std::make_shared<const IdentityItemKeyFactory>(toolbox),
                               semver::SemanticVersion(3, 0, 0), toolbox);
}

// The three overloads differ only in how the value becomes JSON. Without a recipient the item
// private key is sealed to the owner, which is how every item maker in this class calls them.
ItemValueMaterial IdentityItemFactory::makeValueMaterial(
    const api::StorageValues& value, std::span<const std::uint8_t> ownerPublicKey,
    const CXSecretBytes& identitySecretKey,
    std::optional<std::span<const std::uint8_t>> recipientPublicKey) const {
    return materialOfJson(api::writeValue(value).dump(), identitySecretKey,
                          recipientPublicKey.value_or(ownerPublicKey));
}

ItemValueMaterial IdentityItemFactory::makeValueMaterial(
    const std::string& value, std::span<const std::uint8_t> ownerPublicKey,
    const CXSecretBytes& identitySecretKey,
    std::optional<std::span<const std::uint8_t>> recipientPublicKey) const {
    // A bare JSON string: the empty text is the two characters "".
    return materialOfJson(nlohmann::json(value).dump(), identitySecretKey,
                          recipientPublicKey.value_or(ownerPublicKey));
}

ItemValueMaterial IdentityItemFactory::makeValueMaterial(
    const FolderItemValue& value, std::span<const std::uint8_t> ownerPublicKey,
    const CXSecretBytes& identitySecretKey,
    std::optional<std::span<const std::uint8_t>> recipientPublicKey) const {
    return materialOfJson(api::writeValue(value).dump(), identitySecretKey,
                          recipientPublicKey.value_or(ownerPublicKey));
}

// Builds a chain of keys: the recipient's key opens the item private key, that opens the value
// key, and the value key decrypts the JSON. The steps follow that dependency, since each signature
// needs the sealed or encrypted bytes it covers.
ItemValueMaterial IdentityItemFactory::materialOfJson(
    const std::string& json, const CXSecretBytes& identitySecretKey,
    std::span<const std::uint8_t> recipientPublicKey) const {
    ItemValueMaterial material;
    // A new pair on each call, so the value and the secret of one item never share a key pair.
    CXKeyPair itemKeys = m_toolbox.generateSigningKeyPair();
    material.itemPublicKey = std::move(itemKeys.publicKey);
    material.itemSecretKey = std::move(itemKeys.secretKey);

    const CXSecretBytes valueKeyText = m_toolbox.randomBytesBase64(kValueKeySize);
    // The random key arrives as Base64 text. The standard alphabet is tried first and the URL-safe
    // one only if that fails.
    auto valueKey = m_toolbox.core().base64DecodeSecret(valueKeyText, CXBase64Variant::standard);
    if (!valueKey.ok()) {
        valueKey = m_toolbox.core().base64DecodeSecret(valueKeyText, CXBase64Variant::urlSafe);
    }
    // Covers a failed second attempt as well as a text that decodes to the wrong length, so no key
    // of another size reaches the cipher.
    if (!valueKey.ok() || valueKey.value().size() != kValueKeySize) {
        throw CommonError::convertToBinFailed();
    }
    material.valueKey = std::move(valueKey).value();

    // Uses the key in `material`, because the local result has just been moved from.
    auto encrypted = m_toolbox.core().encryptXChaCha20(material.valueKey, textBytes(json));
    if (!encrypted.ok()) {
        throw CommonError::encryptKeyFailed();
    }
    material.encryptedValue = std::move(encrypted).value();
    // The ciphertext is signed twice: with the item key, tying it to this item, and below with the
    // identity key, showing who wrote it.
    material.valueSignature =
        m_toolbox.signBase64OfMessage(material.encryptedValue, material.itemSecretKey);
    material.editorSignature =
        m_toolbox.signBase64OfMessage(material.encryptedValue, identitySecretKey);
    // Sealed to the item's own public key, not to the recipient. Passing the item on therefore
    // means sealing only its private key again; the value stays as it is.
    material.encryptedValueKey =
        m_toolbox.sealToSigningKey(material.itemPublicKey, material.valueKey.bytes());
    material.encryptedItemPrivateKey =
        m_toolbox.sealToSigningKey(recipientPublicKey, material.itemSecretKey.bytes());
    // The private key signs its own sealed form, the relation that openCheckedFolderKey demands
    // when it opens a folder key. The identity's signature below covers the same bytes and names
    // the sharer.
    material.itemSignature =
        m_toolbox.signBase64OfMessage(material.encryptedItemPrivateKey, material.itemSecretKey);
    material.sharerSignature =
        m_toolbox.signBase64OfMessage(material.encryptedItemPrivateKey, identitySecretKey);
    // Stamped for each material, so an item's value and secret can differ by a few microseconds.
    material.updatedAt = itemDateText();
    return material;
}

// `value` and `secret` have the same type, and swapping them would still compile. The order
// decides whose private key signs the other's ciphertext and which half the item shows as its
// secret.
api::LockerItem IdentityItemFactory::assemble(
    const std::string& itemId, const std::string& type, const std::string& identityKeyId,
    std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey,
    const ItemValueMaterial& value, const ItemValueMaterial& secret,
    const std::optional<api::OrganizationModel>& organization,
    std::optional<api::OrganizationItemKey> organizationItemKey) const {
    const std::string version = m_keyVersion.text();
    // Only the sealed form of the secret's private key and its two signatures go into the item
    // key, whereas the value's private key is handed over in the clear for the key factory to work
    // with.
    const ItemSecretMaterial secretMaterial{secret.encryptedItemPrivateKey, secret.itemSignature,
                                            secret.sharerSignature};
    const auto itemKey =
        m_itemKeyFactory->makeItemKey(identityKeyId, identityPublicKey, identitySecretKey,
                                      std::nullopt, version, value.itemSecretKey, secretMaterial);
    // The value's item key signs the encrypted secret.
    const auto valueSecretSignature =
        m_toolbox.signBase64OfMessage(secret.encryptedValue, value.itemSecretKey);
    // Picks the fields that belong to the encrypted content. The sealed private key and its
    // signatures are left out, as they travel in the item key instead.
    const auto parts = [](const ItemValueMaterial& material) {
        return EncryptedItemParts{material.encryptedValue, material.encryptedValueKey,
                                  material.valueSignature, material.editorSignature,
                                  material.itemPublicKey,  material.itemSecretKey,
                                  material.updatedAt};
    };
    return initFromKeyMaterial(m_toolbox, itemId, parts(value), type, kDekInfo, version,
                               parts(secret), valueSecretSignature, itemKey, std::nullopt,
                               std::nullopt, organization, std::move(organizationItemKey));
}

api::LockerItem IdentityItemFactory::createItem(const api::StorageValues& settings,
                                                const std::string& type, const std::string& itemId,
                                                const std::string& identityKeyId,
                                                std::span<const std::uint8_t> identityPublicKey,
                                                const CXSecretBytes& identitySecretKey) const {
    const auto value = makeValueMaterial(settings, identityPublicKey, identitySecretKey);
    // An item without a secret still gets a full secret half: the empty text is encrypted under
    // keys of its own. The explicit std::string selects the text overload.
    const auto secret = makeValueMaterial(std::string(), identityPublicKey, identitySecretKey);
    return assemble(itemId, type, identityKeyId, identityPublicKey, identitySecretKey, value,
                    secret);
}

api::LockerItem IdentityItemFactory::createItem(const FolderItemValue& value,
                                                const std::string& type, const std::string& itemId,
                                                const std::string& identityKeyId,
                                                std::span<const std::uint8_t> identityPublicKey,
                                                const CXSecretBytes& identitySecretKey) const {
    const auto material = makeValueMaterial(value, identityPublicKey, identitySecretKey);
    const auto secret = makeValueMaterial(std::string(), identityPublicKey, identitySecretKey);
    return assemble(itemId, type, identityKeyId, identityPublicKey, identitySecretKey, material,
                    secret);
}

api::LockerItem IdentityItemFactory::makeOptionItem(
    const std::string& itemId, const api::StorageValues& settings, const std::string& identityKeyId,
    std::span<const std::uint8_t> identityPublicKey, const CXSecretBytes& identitySecretKey,
    const UserOrganizationKey& organizationKey) const {
    const auto value = makeValueMaterial(settings, identityPublicKey, identitySecretKey);
    const auto secret = makeValueMaterial(std::string(), identityPublicKey, identitySecretKey);
    // Takes the private keys from the very materials assembled below; keys from any other call
    // would give the organisation something that cannot open this item.
    const auto fields = makeOrganizationModel(organizationKey, identitySecretKey,
                                              {value.itemSecretKey, secret.itemSecretKey});
    return assemble(itemId, "option", identityKeyId, identityPublicKey, identitySecretKey, value,
                    secret, fields);
}

// The settings and the public key have no effect on the result; they are accepted because the
// interface passes them.
api::OrganizationModel IdentityItemFactory::makeOrganizationFields(
    const api::StorageValues& settings, std::span<const std::uint8_t> identityPublicKey,
    const CXSecretBytes& identitySecretKey, const UserOrganizationKey& organizationKey,
    const ItemPrivateKeys& itemKeys) const {
    (void)settings;
    (void)identityPublicKey;
    return makeOrganizationModel(organizationKey, identitySecretKey, itemKeys);
}

api::OrganizationModel IdentityItemFactory::makeOrganizationModel(
    const UserOrganizationKey& organizationKey, const CXSecretBytes& identitySecretKey,
    const ItemPrivateKeys& keys) const {
    // Decodes the organisation's public key, seals one private key to it and signs the sealed
    // bytes with the identity key. An undecodable public key throws before anything is sealed.
    const auto sealTo = [&](const std::string& publicKeyText, const CXSecretBytes& secretKey) {
        const auto publicKey = m_toolbox.decodeBase64(publicKeyText, CXBase64Variant::standard);
        if (!publicKey) {
            throw CommonError::convertToBinFailed();
        }
        const auto sealed = m_toolbox.sealToSigningKey(*publicKey, secretKey.bytes());
        const auto signature = m_toolbox.signBase64OfMessage(sealed, identitySecretKey);
        return std::pair{m_toolbox.encodeBase64(sealed), m_toolbox.encodeBase64(signature)};
    };
    const auto [itemKey, itemSignature] =
        sealTo(organizationKey.itemPublicKey, keys.itemPrivateKey);
    // The secret's key goes to a different organisation key than the item's, so access to the two
    // halves can be held apart.
    const auto [secretKey, secretSignature] =
        sealTo(organizationKey.secretPublicKey, keys.secretPrivateKey);
    // The fields are filled by position: both sealed keys first, then both signatures. All are
    // strings, so a changed order would go unnoticed by the compiler.
    return api::OrganizationModel{organizationKey.uuid, itemKey, secretKey, itemSignature,
                                  secretSignature};
}

api::LockerItem IdentityItemFactory::makeRootFolderItem(
    const std::string& itemId, const std::string& identityKeyId,
    const CXSecretBytes& identitySecretKey, std::span<const std::uint8_t> identityPublicKey,
    const UserOrganizationKey& organizationKey) const {
    // A root folder starts with an empty value as well as an empty secret, each encrypted under
    // its own keys.
    const auto value = makeValueMaterial(std::string(), identityPublicKey, identitySecretKey);
    const auto secret = makeValueMaterial(std::string(), identityPublicKey, identitySecretKey);
    const auto vaults = std::ranges::find_if(organizationKey.items, [](const auto& item) {
        return item.organizationItemType() == OrganizationItemType::vaults;
    });
    // Tested before `vaults` is dereferenced below. With several matching items the first one
    // wins.
    if (vaults == organizationKey.items.end()) {
        throw RootFolderItemCreationError::missingOrganizationVault();
    }
    api::OrganizationItemKey organizationItemKey;
    // Only this step has its CommonError turned into a root folder error, keeping the description;
    // errors from the other steps leave unchanged.
    try {
        organizationItemKey = makeRootFolderOrganizationItemKey(*vaults, value, secret);
    } catch (const CommonError& error) {
        throw RootFolderItemCreationError::unableToCreateOrganizationItemKey(
            error.errorDescription());
    }
    const auto fields = makeOrganizationModel(organizationKey, identitySecretKey,
                                              {value.itemSecretKey, secret.itemSecretKey});
    return assemble(itemId, "folder", identityKeyId, identityPublicKey, identitySecretKey, value,
                    secret, fields, std::move(organizationItemKey));
}

// Copies the seals and signatures already made by materialOfJson into Base64 fields, so `value`
// and `secret` must be the materials that assemble receives.
api::OrganizationItemKey IdentityItemFactory::makeRootFolderOrganizationItemKey(
    const UserOrganizationItem& vaults, const ItemValueMaterial& value,
    const ItemValueMaterial& secret) const {
    const auto b64 = [this](const std::vector<std::uint8_t>& bytes) {
        return m_toolbox.encodeBase64(bytes);
    };
    api::OrganizationItemKey key;
    key.identityKeyId = nilIdentityKeyId;
    key.encryptedItemPrivateKey = b64(value.encryptedItemPrivateKey);
    key.itemSignature = b64(value.itemSignature);
    key.sharerSignature = b64(value.sharerSignature);
    key.dekInfo = kDekInfo;
    key.version = m_keyVersion.text();
    key.encryptedSecretPrivateKey = b64(secret.encryptedItemPrivateKey);
    // The one signature made here: the value's item key signs the secret's sealed private key,
    // binding the two halves together. `secretSignature` below covers the same bytes but was made
    // by the secret's own key.
    key.itemSecretSignature =
        b64(m_toolbox.signBase64OfMessage(secret.encryptedItemPrivateKey, value.itemSecretKey));
    key.secretSharerSignature = b64(secret.sharerSignature);
    key.secretSignature = b64(secret.itemSignature);
    // This id is what files the new folder under the organisation's vaults item.
    key.folderId = vaults.itemId;
    return key;
}

}  // namespace cofferix
