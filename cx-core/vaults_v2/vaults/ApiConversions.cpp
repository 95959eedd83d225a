/*
 * Converts vaults records into interface records and, for locker properties, back again.
 * Unqualified record names here mean the vaults_v2 types, and names with the cxcore prefix the
 * interface types. Small helpers turn keys, bytes and identifiers into byte lists and texts and
 * keep empty optionals empty; the converters then pass the results to the record constructors by
 * position. Only the way back checks its input and throws CxCoreException.
 */
#include "vaults/ApiConversions.h"

#include <fmt/format.h>

#include <span>

#include "cxcrypto/Helper.h"
#include "cxexception/CxCoreException.h"
#include "cxrecords/TransformSpan.h"
#include "cxutils/Bytes.h"

namespace cxcore::vaults_v2 {

namespace {

using utils::toCharArray;

// Takes types with a span() method, such as the key classes. std::span has no such method, so the
// call inside goes to utils::toCharArray and not back here. The using-declaration above keeps that
// overload visible, which this one would otherwise hide.
template <typename Key>
requires requires(const Key& key) {
    key.span();
}
std::vector<std::uint8_t> toCharArray(const Key& key) {
    return toCharArray(std::as_bytes(key.span()));
}

template <typename Value>
std::optional<std::vector<std::uint8_t>> toOptionalCharArray(const std::optional<Value>& value) {
    if (!value) {
        return std::nullopt;
    }
    // Only the branch that fits Value is compiled: Bytes is passed as a span of bytes, other types
    // pick their overload themselves. A present but empty Bytes gives an empty list, not nullopt,
    // so the two cases stay apart.
    if constexpr (std::is_same_v<Value, Bytes>) {
        return toCharArray(std::span<const std::byte>(*value));
    } else {
        return toCharArray(*value);
    }
}

std::optional<std::string> toOptionalText(const std::optional<cxuuid::Uuid>& id) {
    return id ? std::optional<std::string>(cxuuid::toString(*id)) : std::nullopt;
}

SecretBytes toSecret(std::span<const std::byte> bytes) {
    return SecretBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Does no length check of its own; fromApiProperties tests the volume key before it comes here.
template <typename Key>
Key keyFromSecret(const SecretBytes& bytes) {
    return Key::fromBytes(std::as_bytes(bytes.bytes()));
}

}  // namespace

cxcore::ItemKey toApiItemKey(const ItemKey& key) {
    // Arguments go by position, and neighbours such as itemSignature and sharerSignature have the
    // same type, so a swap would still compile. Keep to the constructor's order when adding a
    // field.
    return cxcore::ItemKey(
        key.email, key.organizationUserStatus, cxuuid::toString(key.identityKeyId), key.sharerEmail,
        key.sharerOrganizationUserStatus, cxuuid::toString(key.sharerIdentityKeyId),
        toCharArray(key.encryptedItemPrivateKey), key.status, toCharArray(key.itemSignature),
        toCharArray(key.sharerSignature), key.dekInfo, key.version.toString(), key.updatedAt,
        key.deletedAt, key.itemAcls, toOptionalText(key.folderId),
        toOptionalCharArray(key.publicKey), key.sharerUserId, key.userId,
        toOptionalCharArray(key.encryptedSecretPrivateKey),
        toOptionalCharArray(key.secretSignature), toOptionalCharArray(key.itemSecretSignature),
        toOptionalCharArray(key.secretSharerSignature));
}

cxcore::PendingShare toApiPendingShare(const PendingShare& share) {
    return cxcore::PendingShare(cxuuid::toString(share.identityKeyId), share.email,
                                toCharArray(share.signature), share.deletedAt, share.dekInfo,
                                share.version.toString(), share.acls);
}

cxcore::LockerItem toApiLockerItem(const VaultsItem& item) {
    // toApiItemKey needs a real key, so it runs only when there is one; otherwise the interface
    // record gets an empty item key.
    std::optional<cxcore::ItemKey> itemKey;
    if (item.itemKey) {
        itemKey = toApiItemKey(*item.itemKey);
    }
    return cxcore::LockerItem(
        cxuuid::toString(item.itemId), toCharArray(item.encryptedValueKey),
        toCharArray(item.publicKey), toCharArray(item.valueSignature),
        toCharArray(item.editorSignature), item.dekInfo, item.version.toString(), item.valueVersion,
        item.updatedAt, item.deletedAt, item.lastUsedAt, std::move(itemKey),
        utils::transformSpan(std::span<const ItemKey>(item.keys), toApiItemKey),
        utils::transformSpan(std::span<const PendingShare>(item.pendingShares), toApiPendingShare),
        cxuuid::toString(item.editorIdentityKeyId), toOptionalText(item.organizationKeyUuid),
        item.secretVersion, toOptionalCharArray(item.secretPublicKey),
        toOptionalCharArray(item.encryptedSecretKey), toOptionalCharArray(item.secret),
        toOptionalCharArray(item.secretEditorSignature), toOptionalCharArray(item.secretSignature),
        toOptionalCharArray(item.valueSecretSignature));
}

cxcore::LockerProperties toApiLockerProperties(const VaultsLockerProperties& properties) {
    // Only the major number crosses: 2.3.1 becomes 2, and fromApiProperties makes 2.0.0 of it, so
    // minor and patch are lost on a round trip.
    return cxcore::LockerProperties(
        properties.name, properties.lockerId.toString(), properties.configVersion.major,
        properties.remote, properties.markedForDeletion,
        toSecret(std::as_bytes(properties.containerEncryptionSecretKey.span())),
        toSecret(std::as_bytes(properties.containerSigningSecretKey.span())),
        toSecret(std::as_bytes(properties.volumeKey.get().span())), properties.cryptoVersion);
}

VaultsLockerProperties VaultsLockerProperties::fromApiProperties(
    const cxcore::LockerProperties& properties) {
    // Checked first, so a record with both a wrong volume key length and no name reports
    // InvalidVolumeKey.
    if (properties.volumeKey.size() != cxcrypto::Aes256Key::kSize) {
        throw CxCoreException(CxCoreException::InvalidVolumeKey, "Invalid volume key format");
    }
    // The name is optional in the interface record but is dereferenced below, so a missing one is
    // refused here along with an empty one.
    if (!properties.name || properties.name->empty()) {
        throw CxCoreException(CxCoreException::MissingLockerName, "Locker name can't be empty");
    }
    const auto lockerId = cxuuid::LockerID::fromString(properties.itemId);
    const cxutil::Version configVersion{properties.version, 0, 0};
    const auto encryption =
        keyFromSecret<cxcrypto::X25519PrivateKey>(properties.containerEncryptionSecretKey);
    const auto signing =
        keyFromSecret<cxcrypto::Ed25519PrivateKey>(properties.containerSingingSecretKey);
    const VolumeKey volume(keyFromSecret<cxcrypto::Aes256Key>(properties.volumeKey));
    return VaultsLockerProperties(*properties.name, lockerId, configVersion,
                                  properties.remoteLocker, properties.deleted, encryption, signing,
                                  volume, properties.cryptoVersion);
}

}  // namespace cxcore::vaults_v2
