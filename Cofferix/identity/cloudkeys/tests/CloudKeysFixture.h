#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "AccountItemsFixture.h"
#include "StoredIdentity.h"
#include "api/components/KeychainApiComponent.h"
#include "api/components/StorageValuesApiComponent.h"
#include "identity/cloudkeys/CloudKeysHealer.h"
#include "identity/cloudkeys/CloudKeysRetriever.h"
#include "identity/cloudkeys/DecryptCloudKeys.h"
#include "identity/cloudkeys/EncryptKeysWithIdentityKeyChainAndStore.h"
#include "identity/cloudkeys/GetDecryptedLegacyCloudKeys.h"
#include "identity/cloudkeys/RetrieveLegacyKeychain.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "storage/accountsettings/SettingsStorageRepository.h"
#include "storage/optionitem/OptionItemService.h"
#include "unlock/testing/UnlockDoubles.h"
#include "userstore/testing/HeldSecretKeyGate.h"

namespace cloudkeystest {

inline constexpr const char* kPassword = "correct horse battery";

// The items harness's account `me` (stored as the current user, its secret key unlocked in the
// case's keyring) with the six cloud-keys services over the real API client, the real option
// item service and the cheap derivation cost.
class CloudKeysFixture : public itemstest::AccountItemsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Entries of the account's key/value storage, seeded and read through the emulator.
    void seedValue(const std::string& key, const std::string& value);
    nlohmann::json storedValues() const;
    std::optional<std::string> storedValue(const std::string& key) const;
    // A legacy keychain record of `me` (made with the password at the cheap cost), its id `guid`
    // made the account's own.
    unlocktest::LegacyKeychain seedKeychain(const std::string& guid, bool active,
                                            const std::string& password = kPassword);

    // The stored forms of `keys`.
    std::string keyedForm(const cofferix::CloudKeys& keys, std::span<const std::uint8_t> key,
                          CXBase64Variant variant) const;
    std::string sealedForm(const cofferix::CloudKeys& keys,
                           std::span<const std::uint8_t> x25519PublicKey,
                           CXBase64Variant variant) const;
    std::string identityPublicKey() const;

    // An option item of `me` on the service holding `settings`, and the list it holds now.
    void postOptionItem(const api::StorageValues& settings);
    api::StorageValues optionItemValues();

    // The request log's entries of the key/value paths, and how many of `method` on `path`.
    std::size_t sentCount(const std::string& method, const std::string& path) const;
    // The keys of the POSTs of the key/value storage.
    std::vector<std::string> postedKeys() const;

    static cofferix::CloudKeys sampleKeys();
    // The streams' outcome.
    template <class T>
    static std::optional<cofferix::CommonError::Case> failureOf(
        const componenttest::Outcome<T>& outcome) {
        if (!outcome.error) {
            return std::nullopt;
        }
        const auto common = outcome.commonError();
        return common ? common->kind() : cofferix::CommonError::Case::unknown;
    }

    std::shared_ptr<const cofferix::CryptoToolbox> m_cheapToolbox;
    std::shared_ptr<unlocktest::CountingDerivationQueue> m_derivations =
        std::make_shared<unlocktest::CountingDerivationQueue>();
    std::shared_ptr<cofferix::StorageValuesApiComponent> m_storageValues;
    std::shared_ptr<cofferix::KeychainApiComponent> m_keychainAPI;
    std::shared_ptr<cofferix::KeychainService> m_keychainService;
    std::shared_ptr<userstoretest::HeldSecretKeyGate> m_gate;
    std::shared_ptr<cofferix::SettingsStorageRepository> m_repository;
    std::shared_ptr<cofferix::OptionItemService> m_options;
    std::shared_ptr<cofferix::PrivateKeyDecryptionService> m_keychainDecryption;

    std::shared_ptr<cofferix::DecryptCloudKeys> m_decryptor;
    std::shared_ptr<cofferix::EncryptKeysWithIdentityKeyChainAndStore> m_encryptKeys;
    std::shared_ptr<cofferix::GetDecryptedLegacyCloudKeys> m_legacyCloudKeys;
    std::shared_ptr<cofferix::RetrieveLegacyKeychain> m_legacyKeychain;
    std::shared_ptr<cofferix::CloudKeysHealer> m_healer;
    std::shared_ptr<cofferix::CloudKeysRetriever> m_retriever;
};

}  // namespace cloudkeystest
