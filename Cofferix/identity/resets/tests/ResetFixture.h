#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ApiHarness.h"
#include "StoredIdentity.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "identity/unlock/SecretKeyDecryptionService.h"
#include "identity/unlock/Unlockable.h"
#include "storage/settings/PersistentStorage.h"
#include "unlock/testing/UnlockDoubles.h"

namespace resettest {

// The identities path of the account service.
inline const std::string kIdentities = "/v2/users/identities";

inline constexpr const char* kPassword = "old master password";
inline constexpr const char* kNewPassword = "brand new passw0rd";
// As the identity creation makes them: 25 characters of the key alphabet.
inline constexpr const char* kRecoveryKey = "K7PQRX2ZMWB4HNC9TDVFJ3LYE";

CXSecretBytes secret(const std::string& text);
std::string plain(const CXSecretBytes& bytes);

// Every broadcast of the master-password reset as a line ("step 1", "navigation 0 1", ...).
class MasterObserver final : public QObject, public cofferix::ResetMasterPasswordViewModelDelegate {
public:
    void resetPasswordFlowStepDidChange(cofferix::ResetPasswordFlowStep step) override;
    void recoveryKeyUnlockDidFail(bool isDecryptionError) override;
    void updateNavigationButtons(bool back, bool forward) override;
    void resetMasterPasswordDidCancel() override { calls << "cancel"; }
    void recoveryKeyUnlockRequested() override { calls << "unlockRequested"; }
    void resetMasterPasswordDidFinish(const CXSecretBytes& secretKey, const CXSecretBytes& password,
                                      cofferix::ResetMasterPasswordFlowType type) override;
    void resetMasterPasswordDidFailedWithError(const cofferix::CommonError&) override {
        calls << "saveFailed";
    }
    void showProgress() override { calls << "showProgress"; }
    void hideProgress() override { calls << "hideProgress"; }
    void showNoInternetAlert() override { calls << "noInternet"; }
    void updateCreatePasswordButton(bool enabled) override;
    void updateConfirmPasswordButton(bool enabled) override;
    void retrieveUserDataOrIdentityDidFail() override { calls << "noUserData"; }

    QStringList calls;
    std::string finishedKey;
    std::string finishedPassword;
};

// The same for the recovery-key reset.
class RecoveryObserver final : public QObject, public cofferix::ResetRecoveryKeyViewModelDelegate {
public:
    void showStep(cofferix::ResetRecoveryKeyFlowStep step) override;
    void unlockDidFail(const std::exception_ptr& error) override;
    void recoveryKeyGenerationDidFail(const cofferix::CommonError&) override {
        calls << "generationFailed";
    }
    void userDataMissing() override { calls << "userDataMissing"; }
    void identityUpdateDidFail(const cofferix::CommonError&) override { calls << "updateFailed"; }
    void flowDidFinish() override { calls << "finished"; }
    void showProgress() override { calls << "showProgress"; }
    void hideProgress() override { calls << "hideProgress"; }

    QStringList calls;
};

// The emulator's signed-in account as the stored user, with its identity (or only a legacy
// keychain) seeded at the service and in the settings, both reset view models over the real
// client, the real unlock chain on the case's own keyring, and the cheap derivation cost.
class ResetFixture : public apitest::ApiHarness {
public:
    ResetFixture();
    void SetUp() override;
    void TearDown() override;

    // Seeds the identity (the default) or only the keychain record.
    void seedIdentity();
    void seedKeychainOnly();
    // `api` in place of the client for the resets' saves.
    void makeViewModels(CXArgon2Cost resetCost = unlocktest::kCheapCost,
                        std::shared_ptr<cofferix::APIServiceProtocol> api = nullptr);

    // Runs the main loop until `done`, then lets what was posted meanwhile run.
    void await(const std::function<bool()>& done);
    void settle();

    // The master-password reset up to the confirmation step with the new password twice.
    void reachConfirmation(const std::string& recoveryKey = kRecoveryKey,
                           const std::string& password = kNewPassword);
    // The confirmation confirmed, waited for until the save has been answered.
    void confirm();
    // The recovery-key reset opened and unlocked with the master password, on its second step.
    void reachRecoveryPresentation(const std::string& password = kPassword);

    nlohmann::json storedAtService() const;
    nlohmann::json storedIdentity() const;
    nlohmann::json storedKeychain() const;
    nlohmann::json requests(const std::string& method, const std::string& path) const;
    // The stored user's key through the unlock chain (decryption, then the key store).
    std::optional<std::string> unlockWith(const std::string& password);

    std::shared_ptr<const cofferix::CryptoToolbox> cheapToolbox() const { return m_cheap; }

    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<unlocktest::CountingDerivationQueue> m_derivations =
        std::make_shared<unlocktest::CountingDerivationQueue>();
    std::shared_ptr<const cofferix::CryptoToolbox> m_cheap;
    std::shared_ptr<bool> m_connected = std::make_shared<bool>(true);
    std::shared_ptr<int> m_readyNotifications = std::make_shared<int>(0);
    std::shared_ptr<std::vector<cofferix::TrackableEvent>> m_events =
        std::make_shared<std::vector<cofferix::TrackableEvent>>();
    nlohmann::json m_user;
    unlocktest::StoredIdentity m_identity;
    unlocktest::LegacyKeychain m_keychain;
    std::string m_guid;
    std::int64_t m_since = 0;
    std::shared_ptr<cofferix::PrivateKeyDecryptionService> m_decryption;
    std::shared_ptr<cofferix::SecretKeyDecryptionService> m_recoveryDecryption;
    std::shared_ptr<cofferix::Unlockable> m_unlock;
    std::unique_ptr<cofferix::ResetMasterPasswordViewModel> m_master;
    std::unique_ptr<cofferix::ResetRecoveryKeyViewModel> m_recovery;
    std::unique_ptr<MasterObserver> m_masterObserver;
    std::unique_ptr<RecoveryObserver> m_recoveryObserver;
};

}  // namespace resettest
