#pragma once

#include <optional>
#include <string>

#include "cxcrypto/Symmetric.h"
#include "support/Sodium.h"
#include "zkapi/identity/IdentityData.h"

namespace vaultstest {

// The cheapest password hash the library accepts, for identities made in tests.
inline constexpr cxcrypto::argon2id::Cost kTestCost{1, 8192};

inline constexpr const char* kIdentityId = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kIdentityKeyId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
inline constexpr const char* kOrganizationKeyId = "16fd2706-8baf-433b-82eb-8c7fada847da";
inline constexpr const char* kRootFolderId = "886313e1-3b8a-5372-9b90-0c9aee199e5d";

// Raw key pairs made by libsodium, and the identity the code builds from their texts.
struct TestIdentity {
    RawPair keys;
    std::optional<RawPair> organization;
    std::optional<RawPair> organizationSecret;
    std::optional<RawPair> rootFolder;
    std::optional<RawPair> rootFolderSecret;

    zkapi::vaults_v2::identity::input_identity_data_b64 input() const;
    std::optional<zkapi::vaults_v2::identity::input_b2b_data_b64> b2bInput() const;
    zkapi::vaults_v2::identity::identity_data data() const;
    // The pair that item private keys are sealed to.
    const RawPair& itemRecipient() const { return rootFolder ? *rootFolder : keys; }
};

TestIdentity personalIdentity();
// The identity as the service keeps it, made with libsodium alone: the secret key encrypted
// under an Argon2id key of the password and signed by the identity key.
zkapi::vaults_v2::identity::input_identity_data_encrypted encryptedInput(
    const RawPair& pair, const std::string& password, unsigned long long operations,
    std::size_t memoryBytes);
TestIdentity businessIdentity();

}  // namespace vaultstest
