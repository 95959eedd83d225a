#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "cxnet/TransferSettings.h"
#include "cxuuid/Uuid.h"
#include "vaults/ItemVersions.h"
#include "zkapi/identity/IdentityData.h"

namespace cxcore {

// The signed-in user: the session (token and the two service base URLs), the transfer settings
// of its service clients and, once known, the decoded identity with a business user's
// organisation data. Created once per session and shared through a shared pointer.
//
// Errors are CxCoreException values (the check tables of the operations); the decoding and
// decryption errors of the identity (ZkApiException, CryptoException) and the UUID parser's pass
// through. Every check runs before anything changes: a failed update leaves the account as it
// was. The token is never logged; the master password is not kept.
//
// Thread-safe: readers get copies under a shared lock, updates replace whole values under the
// exclusive lock (the slow key derivation runs before the lock is taken).
class Account {
public:
    struct SessionInfo {
        SessionInfo(std::string token, std::string cloudStorageApiUrl, std::string apiUrl);

        std::string token;  // a secret
        std::string cloudStorageApiUrl;
        std::string apiUrl;  // the vaults API
    };

    using identity_data = zkapi::vaults_v2::identity::identity_data;
    using input_identity_data_b64 = zkapi::vaults_v2::identity::input_identity_data_b64;
    using input_identity_data_encrypted = zkapi::vaults_v2::identity::input_identity_data_encrypted;
    using input_b2b_data_b64 = zkapi::vaults_v2::identity::input_b2b_data_b64;
    using b2b_data = zkapi::vaults_v2::identity::b2b_data;

    // The identity is taken without checks. The transfer settings come from the environment
    // (COFFERIX_CA_BUNDLE chooses the trusted CAs).
    explicit Account(SessionInfo session, std::optional<identity_data> identity = std::nullopt);
    Account(input_identity_data_b64 identity, SessionInfo session,
            std::optional<input_b2b_data_b64> b2b);
    Account(input_identity_data_encrypted identity, SessionInfo session,
            std::optional<input_b2b_data_b64> b2b,
            cxcrypto::argon2id::Cost cost = cxcrypto::argon2id::Cost::moderate());
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // Each replaces the whole identity; one without organisation data makes the account personal.
    void updateIdentityData(input_identity_data_b64 identity,
                            std::optional<input_b2b_data_b64> b2b);
    void updateIdentityData(input_identity_data_encrypted identity,
                            std::optional<input_b2b_data_b64> b2b,
                            cxcrypto::argon2id::Cost cost = cxcrypto::argon2id::Cost::moderate());
    void updateIdentityData(identity_data identity);
    // Replace the organisation data of the current identity.
    void updateB2BData(const input_b2b_data_b64& b2b);
    void updateB2BData(const b2b_data& b2b);
    void updateSessionInfo(SessionInfo session);
    // Without validation: an empty token is accepted.
    void updateToken(const std::string& token);

    SessionInfo getSessionInfo() const;
    std::string getToken() const;
    std::string getApiUrl() const;
    std::string getCloudStorageApiUrl() const;
    cxnet::TransferSettings getTransferSettings() const;

    // These raise NotInitialized without an identity.
    identity_data getIdentityData() const;
    cxuuid::Uuid getUserId() const;
    cxuuid::Uuid getIdentityKeyId() const;
    bool isB2B() const;
    // Raises NotInitialized without organisation data.
    b2b_data getB2B() const;

    // What this session accepted of each item's value (thread-safe itself).
    vaults_v2::ItemVersions& itemVersions() const { return m_itemVersions; }

private:
    const identity_data& requireIdentity() const;

    mutable std::shared_mutex m_mutex;
    std::optional<identity_data> m_identityData;
    SessionInfo m_sessionInfo;
    cxnet::TransferSettings m_transferSettings;
    mutable vaults_v2::ItemVersions m_itemVersions;
};

}  // namespace cxcore
