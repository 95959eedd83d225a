#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxlockers/LockerV3.h"
#include "cxuuid/Uuid.h"
#include "vaults/VaultsApi.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcore {
class Account;
}

namespace cxcore::migration {

// Moves a second-generation (2.0.0) cloud locker's tree out of its metadata object in cloud
// storage into a tree item, then raises the locker item to 3.0.0. The locker's files and the
// metadata object are left as they are. One object serves one migration on the calling thread;
// `perform` must run once. Errors: CxCoreException as documented below, and the errors of the
// vaults client, the download, the JSON and Base64 readers, AES-GCM and the tree item's
// creation unchanged.
class V2ToV3 {
public:
    // The metadata object as stored: the content key wrapped once per entry of `keys`, and the
    // tree sealed under it.
    struct MetadataObject {
        std::array<std::byte, 16> iv{};
        std::array<std::byte, 16> tag{};
        std::vector<std::string> keys;
        std::vector<std::byte> metadata;
    };

    // `rsaPrivateKey` is the user's legacy key pair's private key, unencrypted PEM text; it is
    // wiped when the object goes. Resolves the locker (see initVaultsPair).
    V2ToV3(cxuuid::LockerID lockerId, std::shared_ptr<Account> account,
           std::vector<std::byte> rsaPrivateKey, std::shared_ptr<vaults_v2::VaultsApi> vaults,
           std::shared_ptr<cxcs::CloudStorageApi> cloudStorage);
    ~V2ToV3();
    V2ToV3(const V2ToV3&) = delete;
    V2ToV3& operator=(const V2ToV3&) = delete;

    // The locker's pair. 2040 unless its version is exactly 2.0.0; 2031 when it is marked for
    // deletion, as migrating would clear the mark and revive a locker being removed.
    vaults_v2::VaultsV2Pair initVaultsPair() const;

    // Creates the tree item (unless the locker has one already), writes version 3.0.0 into the
    // locker item and returns the locker. A failure before the locker item's update leaves it
    // unchanged; a tree item made before a failed update stays, and a second migration reuses it.
    std::unique_ptr<LockerV3> perform();

    // 2005 for text that is not JSON or a "key" entry that is not a string.
    MetadataObject downloadMetadataObject() const;
    // From the first entry that opens to 32 bytes; 2041 when none does.
    cxcrypto::Aes256Key decryptKey(const std::vector<std::string>& keys) const;
    // 2042 when the plain text is not JSON of the tree's shape; the tree reader's own errors.
    vaults_v2::VaultsTree decryptVaultsTree(const MetadataObject& object) const;

private:
    cxuuid::LockerID m_locker_id;
    std::shared_ptr<Account> m_account;
    std::shared_ptr<vaults_v2::VaultsApi> m_vaults_api;
    std::shared_ptr<cxcs::CloudStorageApi> m_cloud_storage;
    std::vector<std::byte> m_rsa_private_key;
    vaults_v2::VaultsV2Pair m_pair;
};

// 2005 for a "key" entry that is not a string; a missing or mistyped member, or Base64 of the
// wrong length for "iv" and "tag", raises the JSON and Base64 readers' errors.
void from_json(const nlohmann::json& json, V2ToV3::MetadataObject& object);

}  // namespace cxcore::migration
