/*
 * Takes an unlock all the way into the real core library: the password gives the key, the
 * validator receives it and CXCoreIdentitySetup adds the identity to the core session. For this
 * the emulator and the local settings must describe the same identity, so SetUp registers it with
 * the emulator before storing it. Calls to addIdentity are counted on the session's core, and
 * coreListsLockers() shows from outside whether the identity arrived. The second test closes the
 * session first, to drive the failure alert and its retry.
 */
#include <QUuid>

#include "ComponentHarness.h"
#include "DecryptionFixture.h"
#include "KeyringTestSession.h"
#include "ShellFakes.h"
#include "core/identity/CXCoreIdentitySetup.h"
#include "core/testing/RealCoreSession.h"
#include "cxinterface/CXCxcoreInterface.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/DecryptAndStoreUnlock.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "unlock/testing/UnlockDoubles.h"

namespace unlocktest {
namespace {

// Drops the braces that QUuid adds by default, leaving the plain 36-character form the identity
// records use.
std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The user is no organisation member: no root folder is asked for.
class NoRootFolder final : public cofferix::RootFolderServicePort {
public:
    std::optional<api::LockerItem> rootFolderItem() const override { return std::nullopt; }
    // Records a failure without stopping the test. The empty observable completes at once, so a
    // caller waiting on it is not left hanging.
    rx::Observable<api::LockerItem> createRootFolderIfMissing(const CXSecretBytes&) override {
        ADD_FAILURE() << "a repair asked for a user who is no member";
        return rx::Observable<api::LockerItem>::empty();
    }
};

// The stand-in chain, the validator and the real identity set-up over a fresh session of the real
// core library, on the case's own Secret Service.
class UnlockWithKeyringAndCore : public DecryptionFixture {
public:
    // Order matters here: the session supplies the client for the set-up services, the emulator
    // supplies the uuid for the identity, and the validator is built last over the filled set. A
    // failed ASSERT in this body makes GoogleTest skip the test itself, but TearDown still runs.
    void SetUp() override {
        DecryptionFixture::SetUp();
        m_session = coretest::RealCoreSession::open();
        ASSERT_NE(m_session.core, nullptr);

        // The identity as the vaults service knows it: under the account's uuid.
        m_userUuid =
            apitest::emulatorCall("GET", "/_emulator/accounts/" + QString::number(m_account.userId))
                .body["user"]["uuid"]
                .get<std::string>();
        // Works on a copy of the JSON. The fixed ids from StoredIdentity are replaced by the
        // account's real uuid and a fresh key id, so the cases don't all register the same key id.
        auto identity = m_identity.identity();
        identity["identity_id"] = m_userUuid;
        identity["keys"][0]["identity_key_id"] = newId();
        // Registers exactly the ids and public key that are stored below. If the two sides
        // differed, the core would be given an identity the vaults service doesn't know.
        const auto answer = apitest::emulatorCall(
            "POST", "/_emulator/vaults/identities",
            nlohmann::json{{"user_id", std::to_string(m_account.userId)},
                           {"identity_id", identity["identity_id"]},
                           {"identity_key_id", identity["keys"][0]["identity_key_id"]},
                           {"public_key", identity["keys"][0]["public_key"]}});
        ASSERT_EQ(answer.status, 201) << answer.body.dump();
        // Must follow the changes to the ids, because the settings receive the JSON as it stands
        // at this moment.
        storeUser(m_identity.salt, identity);

        m_set.store<cofferix::CXCoreIdentitySetupProtocol>(
            std::make_shared<cofferix::CXCoreIdentitySetup>(
                std::make_shared<cofferix::CXCoreAddBaseIdentityService>(m_settings, m_keychain,
                                                                         m_session.client),
                std::make_shared<cofferix::CXCoreAddB2BIdentityService>(
                    m_settings, m_session.client, m_log.logger()),
                std::make_shared<NoRootFolder>(), m_settings, m_log.logger()));
        m_set.store<cofferix::UserLockersHandlerProtocol>(m_lockers);
        m_validator = cofferix::PrivateKeyValidatorService::create(
            {m_keychain, m_settings, &m_set, &m_log.logger(), m_dialogs});
    }

    // Closes the session while the base fixture is still set up. The refusal test has already
    // closed it once, so close() runs a second time there.
    void TearDown() override {
        m_session.close();
        DecryptionFixture::TearDown();
    }

    // The core lists the user's lockers only once it holds an identity.
    static bool coreListsLockers() { return !CXCxcoreInterface::get()->lockerList().error; }

    // The right password through the stand-in chain: the key it stored.
    CXSecretBytes unlockedKey() {
        cofferix::DecryptAndStoreUnlock unlock(m_decryption, m_keychain);
        const auto outcome = componenttest::await(unlock.unlock(
            CXSecretBytes::fromText(kPassword), cofferix::ActionSelectedFrom::mainApp));
        EXPECT_EQ(outcome.values.size(), 1u);
        // EXPECT doesn't stop the function, so an empty key is returned after a failure instead of
        // reading past the end of the list.
        return outcome.values.empty() ? CXSecretBytes() : outcome.values[0];
    }

    StoredIdentity m_identity = StoredIdentity::make(kPassword, kRecoveryKey, saltBytes(8));
    std::shared_ptr<cofferix::KeychainService> m_keychain =
        cofferix::KeychainService::create(m_log.logger());
    coretest::RealCoreSession m_session;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<RecordingLockersHandler> m_lockers =
        std::make_shared<RecordingLockersHandler>();
    cofferix::DependencySet m_set;
    std::shared_ptr<cofferix::PrivateKeyValidatorService> m_validator;
};

TEST_F(UnlockWithKeyringAndCore, TheRightPasswordHoldsTheKeyAndTheCoreSessionHasTheIdentity) {
    // Shows that the core has no identity at the start. Without this, the same check at the end
    // would prove nothing about the unlock.
    EXPECT_FALSE(coreListsLockers());
    cofferix::DecryptAndStoreUnlock unlock(m_decryption, m_keychain);
    // The wrong attempt comes first on the same unlock object, so the test also shows that a
    // failure doesn't block the next attempt.
    const auto wrong = componenttest::await(
        unlock.unlock(CXSecretBytes::fromText("wrong"), cofferix::ActionSelectedFrom::mainApp));
    EXPECT_TRUE(wrong.failedWith(cofferix::CommonError::Case::decryptKeyFailed));
    EXPECT_TRUE(storagetest::keyringItems(QStringLiteral("Cofferix"), QStringLiteral("secret_key"))
                    .isEmpty());

    const auto outcome = componenttest::await(
        unlock.unlock(CXSecretBytes::fromText(kPassword), cofferix::ActionSelectedFrom::mainApp));
    ASSERT_EQ(outcome.values.size(), 1u);
    m_validator->handleKeyUnlock(outcome.values[0]);
    // The set-up finishes later than handleKeyUnlock() returns, so the main loop runs until the
    // core has counted the call.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return m_session.core->calls("addIdentity") == 1; }));
    // The call count can rise before its result has been handled, so the remaining main-thread
    // work runs before the final checks.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(storagetest::keyringItems(QStringLiteral("Cofferix"), QStringLiteral("secret_key"))
                    .isEmpty());
    EXPECT_TRUE(m_keychain->secretKey());
    EXPECT_TRUE(coreListsLockers());
}

// The core refuses the identity while it has no account session: the failure is logged and
// shown, and the alert's retry, once the session exists, adds the identity and opens the lockers.
TEST_F(UnlockWithKeyringAndCore, ARefusedSetUpIsShownAndItsRetryAddsTheIdentity) {
    // The key is obtained while the session is open, so the refusal that follows comes from the
    // set-up and not from the unlock.
    const CXSecretBytes key = unlockedKey();
    m_session.close();
    m_validator->handleKeyUnlock(key);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_dialogs->alerts.size() == 1; }));
    // One call means the set-up did reach the core and was refused there, not given up beforehand.
    EXPECT_EQ(m_session.core->calls("addIdentity"), 1);
    EXPECT_EQ(m_log.count("Setting up the identities in the core failed with error: "), 1u);
    EXPECT_TRUE(m_lockers->reloadedUsers.empty());
    EXPECT_FALSE(coreListsLockers());

    bool created = false;
    // The subscription is kept in a variable until the wait below is over. The error handler does
    // nothing, so a failed creation shows up as created staying false and the ASSERT failing.
    const auto session = m_session.client->createAccountSession().subscribe(
        {}, [](rx::Error) {}, [&] { created = true; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return created; }));
    // Presses the alert's first button through the recorded callback, which starts the set-up
    // again without a real dialog.
    m_dialogs->alerts[0].onButton(cofferix::DialogPresenter::AlertButton::first);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_lockers->reloadedUsers.empty(); }));
    // The total is two: one refused call and one from the retry. The alert count stays at one
    // because the retry raised no further alert.
    EXPECT_EQ(m_session.core->calls("addIdentity"), 2);
    EXPECT_EQ(m_dialogs->alerts.size(), 1u);
    EXPECT_TRUE(coreListsLockers());
    // Waits for the validator to finish its set-ups, so that none is still running when TearDown
    // closes the session.
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return m_validator->runningSetUps() == 0; }));
}

}  // namespace
}  // namespace unlocktest
