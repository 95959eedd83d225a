/*
 * Checks where the secret key is after an unlock, using a real KeychainService instead of a memory
 * double. DecryptAndStoreUnlock decrypts the stored identity and leaves the key in the keychain
 * service; the test then hands the emitted key to the validator, which passes it to the recording
 * identity set-up. Two views are compared throughout: what m_keychain returns inside the program
 * and what the Secret Service lists.
 */
#include "ComponentHarness.h"
#include "DecryptionFixture.h"
#include "KeyringTestSession.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/PrivateKeyValidatorService.h"

namespace unlocktest {
namespace {

using cofferix::CommonError;

// The stand-in unlock chain and the validator over the case's own Secret Service.
class UnlockWithKeyring : public DecryptionFixture {
public:
    // The base class goes first, because m_decryption and m_settings are used right after it. The
    // identity is stored last, and each test starts its unlock only after that.
    void SetUp() override {
        DecryptionFixture::SetUp();
        m_set.store<cofferix::CXCoreIdentitySetupProtocol>(m_identitySetup);
        m_unlock = std::make_shared<cofferix::DecryptAndStoreUnlock>(m_decryption, m_keychain);
        m_validator = cofferix::PrivateKeyValidatorService::create(
            {m_keychain, m_settings, &m_set, &m_log.logger()});
        storeUser(m_identity.salt, m_identity.identity());
    }

    // Asks the Secret Service directly and not through m_keychain, so it shows items that other
    // processes could see too.
    QStringList storedKeys() const {
        return storagetest::keyringItems(QStringLiteral("Cofferix"), QStringLiteral("secret_key"));
    }

    StoredIdentity m_identity = StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(4));
    std::shared_ptr<cofferix::KeychainService> m_keychain =
        cofferix::KeychainService::create(m_log.logger());
    std::shared_ptr<RecordingIdentitySetup> m_identitySetup =
        std::make_shared<RecordingIdentitySetup>();
    cofferix::DependencySet m_set;
    std::shared_ptr<cofferix::DecryptAndStoreUnlock> m_unlock;
    std::shared_ptr<cofferix::PrivateKeyValidatorService> m_validator;
};

// Checks both places, since a key left in memory alone would not show up in the keyring list.
TEST_F(UnlockWithKeyring, AWrongPasswordLeavesNoSecretKey) {
    const auto outcome = componenttest::await(m_unlock->unlock(
        CXSecretBytes::fromText("wrong password"), cofferix::ActionSelectedFrom::mainApp));
    EXPECT_TRUE(outcome.failedWith(CommonError::Case::decryptKeyFailed));
    EXPECT_TRUE(storedKeys().isEmpty());
    EXPECT_FALSE(m_keychain->secretKey());
}

TEST_F(UnlockWithKeyring, TheRightPasswordHoldsTheKeyOutOfTheKeyringAndHandsItToTheCore) {
    const auto outcome = componenttest::await(m_unlock->unlock(
        CXSecretBytes::fromText(kPassword), cofferix::ActionSelectedFrom::mainApp));
    // This has to be an ASSERT, because values[0] is read next and would be out of range after a
    // failed unlock.
    ASSERT_EQ(outcome.values.size(), 1u);
    m_validator->handleKeyUnlock(outcome.values[0]);
    // Runs the work still queued on the main thread, so the hand-over to the identity set-up is
    // finished before its keys are read.
    dispatch::testing::drainMainQueue();

    // Held by the program only: the Secret Service is open to every process of the session.
    EXPECT_TRUE(storedKeys().isEmpty());
    const auto stored = m_keychain->secretKey();
    ASSERT_TRUE(stored);
    // Copied into a vector so that the stored and the handed-over key can both be compared with it
    // byte by byte.
    const std::vector<std::uint8_t> expected(m_identity.pair.secretKey.bytes().begin(),
                                             m_identity.pair.secretKey.bytes().end());
    EXPECT_EQ(std::vector<std::uint8_t>(stored->bytes().begin(), stored->bytes().end()), expected);
    const auto handed = m_identitySetup->keys();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(handed[0].bytes().begin(), handed[0].bytes().end()),
              expected);

    // Locking forgets it again.
    m_validator->removeCachedPrivateData();
    EXPECT_FALSE(m_keychain->secretKey());
}

}  // namespace
}  // namespace unlocktest
