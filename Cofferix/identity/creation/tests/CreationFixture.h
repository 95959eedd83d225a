#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "api/testing/RecordingDoubles.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "storage/settings/PersistentStorage.h"
#include "unlock/testing/UnlockDoubles.h"

namespace creationtest {

inline constexpr CXArgon2Cost kCheapCost{1, 8192};
inline constexpr const char* kUuid = "00000000-0000-4000-8000-0000000000c1";
// 16 bytes.
inline constexpr const char* kSalt = "AAECAwQFBgcICQoLDA0ODw==";

// Every broadcast of the view model as a line ("navigation 0 1", "step 2", "created 64").
class RecordingObserver final : public QObject, public cofferix::CreateIdentityViewModelDelegate {
public:
    void identityCreationStepChanged(cofferix::IdentityCreationFlowStep step) override;
    void navigationButtonsChanged(bool back, bool forward) override;
    void passwordContinueEnabledChanged(bool enabled) override;
    void confirmationContinueEnabledChanged(bool enabled) override;
    void identityCreated(const CXSecretBytes& secretKey) override;
    void identitySaveFailed() override { calls << "saveFailed"; }
    void identityGenerationFailed() override { calls << "generationFailed"; }
    void identitySaveStarted() override { calls << "saveStarted"; }
    void identitySaveFinished() override { calls << "saveFinished"; }
    void identitySaveOffline() override { calls << "saveOffline"; }

    QStringList calls;
    std::vector<std::uint8_t> secretKey;
};

CXSecretBytes text(const QString& value);

// The view model over a settings file of its own with a stored user, the cheap derivation cost
// and a counted derivation queue. The request service is the caller's (none: no request).
class CreationRig {
public:
    CreationRig();
    // Lets the derivations in flight end and their posts run.
    void settle();

    // The stored user; a missing uuid or salt is left out.
    void storeUser(const std::optional<std::string>& uuid, const std::string& salt = kSalt,
                   std::int64_t userId = 1);
    // The emulator's account of `token` as the stored user; its record, or null when unread.
    nlohmann::json storeEmulatorUser(const QString& token);
    void makeViewModel(std::shared_ptr<cofferix::APIServiceProtocol> api = nullptr,
                       CXArgon2Cost cost = kCheapCost);
    // Password and confirmation typed, on the recovery step with the identity made.
    void reachRecoveryStep(const QString& password = QStringLiteral("secret1"));
    // Runs the main loop until generation has ended.
    void awaitGeneration();
    QString shownRecoveryKey() const;
    // Continue on the recovery step, waited for until the save has ended.
    void save();

    apitest::LogCapture m_ownLog;
    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<unlocktest::CountingDerivationQueue> m_derivations =
        std::make_shared<unlocktest::CountingDerivationQueue>();
    std::shared_ptr<bool> m_connected = std::make_shared<bool>(true);
    std::shared_ptr<QStringList> m_marketing = std::make_shared<QStringList>();
    std::shared_ptr<int> m_readyNotifications = std::make_shared<int>(0);
    std::unique_ptr<cofferix::CreateIdentityViewModel> m_viewModel;
    std::unique_ptr<RecordingObserver> m_observer;
};

class CreationFixture : public ::testing::Test, public CreationRig {
public:
    void TearDown() override { settle(); }
};

}  // namespace creationtest
