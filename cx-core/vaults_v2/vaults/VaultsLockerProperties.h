#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "cxcrypto/BaseKey.h"
#include "cxutil/StrongType.h"
#include "cxutil/Version.h"
#include "cxuuid/Uuid.h"

namespace cxcore {
struct LockerProperties;
}

namespace cxcore::vaults_v2 {

struct TypeVolumeKey;
// The 32-byte key of a locker's encrypted volume; wiped when released.
using VolumeKey = cxutil::StrongType<cxcrypto::Aes256Key, TypeVolumeKey>;

// The decrypted value of a locker's item: its name, identity, versions, flags and the three
// secret keys of its container and volume. Lives only in memory and inside the encrypted item
// value; nothing here logs a key. A plain value.
struct VaultsLockerProperties {
    VaultsLockerProperties() = default;
    VaultsLockerProperties(std::string name, cxuuid::LockerID lockerId,
                           cxutil::Version configVersion, bool remote, bool markedForDeletion,
                           cxcrypto::X25519PrivateKey containerEncryptionSecretKey,
                           cxcrypto::Ed25519PrivateKey containerSigningSecretKey,
                           VolumeKey volumeKey, std::int32_t cryptoVersion);

    // A new locker's properties with fresh keys, not marked for deletion.
    static VaultsLockerProperties create(std::string name, cxuuid::LockerID lockerId,
                                         cxutil::Version configVersion, bool remote,
                                         std::int32_t cryptoVersion);

    // From the interface record, checked in this order: the volume key of 32 bytes
    // (CxCoreException 2044), a name (2030), the identifier (cxuuid::UuidException), the two
    // container keys of 32 and 64 bytes (cxcrypto::CryptoException 1006).
    static VaultsLockerProperties fromApiProperties(const cxcore::LockerProperties& properties);

    // The name for log lines, or the empty text; never key material.
    std::string debugName() const;

    std::optional<std::string> name;
    cxuuid::LockerID lockerId;
    cxutil::Version configVersion;
    bool remote = false;
    bool markedForDeletion = false;
    cxcrypto::X25519PrivateKey containerEncryptionSecretKey;
    cxcrypto::Ed25519PrivateKey containerSigningSecretKey;
    VolumeKey volumeKey;
    std::int32_t cryptoVersion = 0;
};

// The locker value document. Reading raises cxjson::CxJsonException (a missing key, also an
// unreadable config_version of a cloud locker: 1006; a wrong type: 1000), the CryptoException of
// the Base64 decoders and the UuidException of the identifier.
void from_json(const nlohmann::json& json, VaultsLockerProperties& properties);
void to_json(nlohmann::json& json, const VaultsLockerProperties& properties);

}  // namespace cxcore::vaults_v2
