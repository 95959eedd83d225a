#include "vaults/VaultsLockerProperties.h"

#include "cxcrypto/Identity.h"
#include "cxcrypto/Symmetric.h"
#include "cxcs/CloudStorageApi.h"
#include "cxjson/CxJsonException.h"
#include "cxjson/Json.h"
#include "cxjson/Keys.h"
#include "cxjson/Writer.h"
#include "vaults/JsonFields.h"

namespace cxcore::vaults_v2 {

namespace item = cxjson::keys::item;
namespace locker = cxjson::keys::locker;
using cxjson::getOptionalValue;
using cxjson::getValue;

namespace {
// What a local locker's value names as its configuration version.
constexpr cxutil::Version kLocalConfigVersion{3, 0, 0};
}  // namespace

VaultsLockerProperties::VaultsLockerProperties(
    std::string name, cxuuid::LockerID lockerId, cxutil::Version configVersion, bool remote,
    bool markedForDeletion, cxcrypto::X25519PrivateKey containerEncryptionSecretKey,
    cxcrypto::Ed25519PrivateKey containerSigningSecretKey, VolumeKey volumeKey,
    std::int32_t cryptoVersion)
    : name(std::move(name)),
      lockerId(lockerId),
      configVersion(configVersion),
      remote(remote),
      markedForDeletion(markedForDeletion),
      containerEncryptionSecretKey(containerEncryptionSecretKey),
      containerSigningSecretKey(containerSigningSecretKey),
      volumeKey(volumeKey),
      cryptoVersion(cryptoVersion) {}

VaultsLockerProperties VaultsLockerProperties::create(std::string name, cxuuid::LockerID lockerId,
                                                      cxutil::Version configVersion, bool remote,
                                                      std::int32_t cryptoVersion) {
    const auto encryption = cxcrypto::ed25519::KeyPair::generatePair();
    const auto signing = cxcrypto::ed25519::KeyPair::generatePair();
    cxcrypto::Aes256Key volume;
    cxcrypto::rng::generateRandomBytes(volume.span());
    return VaultsLockerProperties(std::move(name), lockerId, configVersion, remote, false,
                                  encryption.toX25519PrivateKey(), signing.privateKey,
                                  VolumeKey(volume), cryptoVersion);
}

std::string VaultsLockerProperties::debugName() const {
    return name.value_or(std::string());
}

void from_json(const nlohmann::json& json, VaultsLockerProperties& properties) {
    const auto shard = getOptionalValue<std::string>(json, item::kDeprecatedShardUrlKey);
    properties.remote = shard && !shard->empty();
    if (properties.remote) {
        const auto version =
            cxutil::Version::parse(getValue<std::string>(json, locker::kConfigVersionKey));
        if (!version) {
            // An unreadable version counts as none at all.
            throw cxjson::CxJsonException(
                cxjson::keys::errorCodeForKey(locker::kConfigVersionKey),
                std::string(locker::kConfigVersionKey) + " field is missing");
        }
        properties.configVersion = *version;
        properties.name = getValue<std::string>(json, locker::kNameKey);
    } else {
        properties.name = getOptionalValue<std::string>(json, locker::kNameKey);
    }
    properties.lockerId = cxuuid::LockerID(fields::uuid(json, item::kItemIdKey));
    const auto keys = cxjson::getObject(json, item::kKeysKey);
    properties.containerEncryptionSecretKey =
        fields::fixed<cxcrypto::X25519PrivateKey>(keys, locker::kContainerEncryptionSecretKeyKey);
    properties.containerSigningSecretKey =
        fields::fixed<cxcrypto::Ed25519PrivateKey>(keys, locker::kContainerSigningSecretKeyKey);
    properties.volumeKey =
        VolumeKey(fields::fixed<cxcrypto::Aes256Key>(keys, locker::kVolumeKeyKey));
    properties.cryptoVersion = getValue<std::int32_t>(json, locker::kCryptoVersionKey);
    properties.markedForDeletion = getValue<bool>(json, locker::kMarkedForDeletionKey);
}

void to_json(nlohmann::json& json, const VaultsLockerProperties& properties) {
    json = nlohmann::json::object();
    json[std::string(locker::kNameKey)] = properties.debugName();
    cxjson::putUuid(json, item::kItemIdKey, properties.lockerId.bytes());
    auto keys = nlohmann::json::object();
    fields::putFixed(keys, locker::kContainerEncryptionSecretKeyKey,
                     properties.containerEncryptionSecretKey);
    fields::putFixed(keys, locker::kContainerSigningSecretKeyKey,
                     properties.containerSigningSecretKey);
    fields::putFixed(keys, locker::kVolumeKeyKey, properties.volumeKey.get());
    json[std::string(item::kKeysKey)] = std::move(keys);
    json[std::string(locker::kConfigVersionKey)] =
        (properties.remote ? properties.configVersion : kLocalConfigVersion).toString();
    json[std::string(item::kDeprecatedShardUrlKey)] =
        properties.remote ? std::string(cxcs::kProdUrl) : std::string();
    json[std::string(locker::kCryptoVersionKey)] = properties.cryptoVersion;
    json[std::string(locker::kMarkedForDeletionKey)] = properties.markedForDeletion;
}

}  // namespace cxcore::vaults_v2
