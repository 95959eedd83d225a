#pragma once

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "ApiHarness.h"
#include "StoredIdentity.h"
#include "common/analytics/TrackableEvent.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "identity/unlock/SecretKeyDecryptionService.h"
#include "storage/settings/PersistentStorage.h"
#include "unlock/testing/UnlockDoubles.h"

namespace unlocktest {

inline constexpr const char* kPassword = "correct horse battery";
inline constexpr const char* kRecoveryKey = "ABCD1234EFGH5678IJKL9012MNOP3456";

// The emulator's signed-in account as the stored current user, with the decryption services over
// the real API client, the cheap derivation cost and a counted derivation queue of their own.
class DecryptionFixture : public apitest::ApiHarness {
public:
    DecryptionFixture();
    void SetUp() override;
    // Lets the derivations in flight end before their queue goes.
    void TearDown() override { m_derivations->settle(); }

    // Stores the signed-in account with its salt, and an identity or a legacy keychain.
    void storeUser(const std::string& userSalt, const std::optional<nlohmann::json>& identity,
                   const std::optional<nlohmann::json>& keychain = std::nullopt);
    std::shared_ptr<cofferix::PrivateKeyDecryptionService> makeService(
        std::shared_ptr<cofferix::APIServiceProtocol> api, CXArgon2Cost cost = kCheapCost);
    // One decryption with the password, waited for on the main loop.
    cofferix::DecryptionResult decrypt(const std::string& password);
    static std::optional<cofferix::CommonError::Case> failureOf(
        const cofferix::DecryptionResult& result);
    static std::vector<std::uint8_t> keyOf(const cofferix::DecryptionResult& result);
    std::vector<cofferix::TrackableEvent> events() const { return *m_events; }

    // The uuid the stored user carries (the vaults service knows an identity by it).
    std::string m_userUuid = "00000000-0000-4000-8000-000000000001";
    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<CountingDerivationQueue> m_derivations =
        std::make_shared<CountingDerivationQueue>();
    std::shared_ptr<std::vector<cofferix::TrackableEvent>> m_events =
        std::make_shared<std::vector<cofferix::TrackableEvent>>();
    std::shared_ptr<cofferix::PrivateKeyDecryptionService> m_decryption;
};

}  // namespace unlocktest
