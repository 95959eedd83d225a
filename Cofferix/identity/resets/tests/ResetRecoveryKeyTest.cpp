/*
 * Tests the recovery-key reset: a master-password unlock generates a new recovery key and an
 * updated identity, and an upload saves that identity. The view model keeps a list of two steps,
 * and the unlock and the save each take one off; the flow is finished when the list runs empty.
 * The cases check that nothing is stored before the service accepts the identity, that a retry
 * sends the same key, and that closing the window drops what was held. Saves and unlocks are
 * answered through the main loop, so the cases wait before they compare.
 */
#include <gtest/gtest.h>

#include "ResetFixture.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/unlock/IdentityKeyOpener.h"
#include "storage/settings/DefaultsKey.h"

using namespace cofferix;
using namespace resettest;

namespace {

using RecoveryStep = ResetRecoveryKeyFlowStep;

class ResetRecoveryKey : public ResetFixture {
public:
    void SetUp() override {
        ResetFixture::SetUp();
        // Seeding needs what the base SetUp built, and a fatal assertion there does not stop this
        // function by itself.
        if (!HasFatalFailure()) {
            seedIdentity();
            makeViewModels();
        }
    }

    // Continue on the recovery-key step, waited for until the save has been answered.
    void upload() {
        m_recoveryObserver->calls.clear();
        m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
        // Waits for the end of the save and not for "finished", so it serves failed saves too. The
        // closing broadcast may still be on its way, which is why callers wait or drain once more.
        await([&] { return !m_recovery->isSaving(); });
    }

    // Needs a generated key: call it only after a successful unlock and before the save finishes
    // or the flow is abandoned.
    std::string shownKey() const {
        return plain(m_recovery->generatedRecoveryKey()->plainRecoveryKey);
    }

    // The toolbox is a parameter because its cost must match the one the recovery key was
    // encrypted at. A CommonError counts as "does not open".
    bool opensRecovery(const nlohmann::json& keys, const std::string& key,
                       const std::shared_ptr<const CryptoToolbox>& toolbox) {
        const IdentityKeyOpener opener(toolbox, m_log.logger());
        try {
            return plain(opener.openIdentityKey(secret(key), keys["salt"].get<std::string>(),
                                                keys["public_key"].get<std::string>(),
                                                keys["encrypted_recovery_key"].get<std::string>(),
                                                keys["recovery_signature"].get<std::string>(),
                                                "test")) == plain(m_identity.pair.secretKey);
        } catch (const CommonError&) {
            return false;
        }
    }
};

// The state expected after a failed unlock, a finished save and an abandoned flow: no secret key,
// no recovery key and no identity waiting to be sent.
bool nothingHeld(const ResetRecoveryKeyViewModel& model) {
    return !model.secretKey() && !model.generatedRecoveryKey() && !model.updatedIdentity();
}

}  // namespace

TEST_F(ResetRecoveryKey, WrongMasterPasswordChangesNothing) {
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    m_recovery->unlock(secret("not the password"));
    await([&] { return !m_recovery->isUnlocking(); });
    EXPECT_EQ(m_recoveryObserver->calls, QStringList({"show 0", "showProgress", "hideProgress",
                                                      "unlockFailed decryptKeyFailed"}));
    // Both steps are still listed, so the password can be entered again without opening the flow
    // anew.
    EXPECT_EQ(m_recovery->steps(), (std::vector<RecoveryStep>{RecoveryStep::masterPassCollection,
                                                              RecoveryStep::recoveryPresentation}));
    EXPECT_TRUE(nothingHeld(*m_recovery));
}

// Each ended unlock lets its subscription go: attempts do not pile up.
TEST_F(ResetRecoveryKey, RepeatedWrongPasswordsHoldNoEndedUnlock) {
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    for (int attempt = 0; attempt < 4; ++attempt) {
        m_recovery->unlock(secret("not the password"));
        // Stays at 1 on each of the four attempts; if ended unlocks were kept, the second attempt
        // would already count 2.
        EXPECT_EQ(m_recovery->runningUnlocks(), 1u);
        await([&] { return !m_recovery->isUnlocking(); });
        EXPECT_EQ(m_recovery->runningUnlocks(), 0u);
    }
    EXPECT_EQ(m_recoveryObserver->calls.count("unlockFailed decryptKeyFailed"), 4);
}

TEST_F(ResetRecoveryKey, SavedIdentityHasTheNewRecoveryFieldsOnly) {
    const nlohmann::json before = m_identity.keys;
    // Set to true so that the check after the save can tell that finishing the flow changed it.
    m_settings->set(defaultsKeys::showOnboarding, true);
    reachRecoveryPresentation();
    EXPECT_EQ(m_recoveryObserver->calls,
              QStringList({"show 0", "showProgress", "hideProgress", "show 1"}));
    ASSERT_TRUE(m_recovery->generatedRecoveryKey());
    // Copied here because the finished save drops the generated key, and it is needed below to
    // open the saved record.
    const std::string newKey = shownKey();
    EXPECT_EQ(newKey.size(), 25u);
    // Nothing is written before the service took the identity.
    EXPECT_EQ(storedIdentity()["keys"][0], before);

    upload();
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    EXPECT_EQ(m_recoveryObserver->calls, QStringList({"showProgress", "hideProgress", "finished"}));
    EXPECT_TRUE(nothingHeld(*m_recovery));
    EXPECT_TRUE(m_recovery->steps().empty());

    const nlohmann::json stored = storedIdentity()["keys"][0];
    const nlohmann::json atService = storedAtService()["identity"]["keys"][0];
    for (const nlohmann::json& keys : {stored, atService}) {
        EXPECT_NE(keys["encrypted_recovery_key"], before["encrypted_recovery_key"]);
        EXPECT_NE(keys["recovery_signature"], before["recovery_signature"]);
        for (const char* kept :
             {"encrypted_private_key", "private_signature", "public_key", "salt"}) {
            EXPECT_EQ(keys[kept], before[kept]) << kept;
        }
        // The new key opens the same secret key as before and the replaced one no longer does,
        // both in the settings and at the service.
        EXPECT_TRUE(opensRecovery(keys, newKey, cheapToolbox()));
        EXPECT_FALSE(opensRecovery(keys, kRecoveryKey, cheapToolbox()));
    }
    EXPECT_FALSE(m_settings->get(defaultsKeys::showOnboarding));
    EXPECT_TRUE(m_settings->get(defaultsKeys::addFirstFileToolTipShown));
    EXPECT_EQ(*m_readyNotifications, 1);
    ASSERT_EQ(requests("PUT", kIdentities).size(), 1u);
}

TEST_F(ResetRecoveryKey, FailedSaveStoresNothingAndSendsTheSameBodyAgain) {
    addFault({{"path", kIdentities}, {"method", "PUT"}, {"status", 500}, {"attempts", {1}}});
    reachRecoveryPresentation();
    upload();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_recoveryObserver->calls,
              QStringList({"showProgress", "hideProgress", "updateFailed"}));
    EXPECT_EQ(storedIdentity()["keys"][0], m_identity.keys);
    // The unlock has already taken the password step off, and the failed save leaves the
    // presentation step in place for another try.
    EXPECT_EQ(m_recovery->steps(), std::vector<RecoveryStep>{RecoveryStep::recoveryPresentation});

    upload();
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    const nlohmann::json puts = requests("PUT", kIdentities);
    ASSERT_EQ(puts.size(), 2u);
    // Equal bodies mean that the retry neither generates nor encrypts anew, so the key already
    // shown is the one that gets saved.
    EXPECT_EQ(puts[0]["body"], puts[1]["body"]);
}

TEST_F(ResetRecoveryKey, TwoPressesDuringASaveSendOnePut) {
    reachRecoveryPresentation();
    m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
    // Comes before the main loop has run again, so the first save is still open and this press
    // must be ignored.
    m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    EXPECT_EQ(requests("PUT", kIdentities).size(), 1u);
}

TEST_F(ResetRecoveryKey, ClosingAfterTheUnlockAndOpeningAgainMakesAnotherKey) {
    reachRecoveryPresentation();
    const std::string first = shownKey();
    m_recovery->abandonFlow();
    EXPECT_TRUE(nothingHeld(*m_recovery));
    EXPECT_TRUE(m_recovery->steps().empty());

    m_recoveryObserver->calls.clear();
    reachRecoveryPresentation();
    EXPECT_EQ(m_recoveryObserver->calls.first(), "show 0");
    // An abandoned key is not shown a second time; the new unlock generates another, and the first
    // was never sent.
    EXPECT_NE(shownKey(), first);
    EXPECT_TRUE(requests("PUT", kIdentities).empty());
}

TEST_F(ResetRecoveryKey, OpeningTwiceGivesTwoStepsAndASaveFinishes) {
    m_recovery->setUpSteps();
    m_recovery->setUpSteps();
    // Opening replaces the list instead of adding to it, which would give four steps here.
    // Leftover steps would make a completed save show another step instead of finishing.
    EXPECT_EQ(m_recovery->steps().size(), 2u);
    reachRecoveryPresentation();
    upload();
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    EXPECT_FALSE(m_recoveryObserver->calls.contains("show 0"));
}

TEST_F(ResetRecoveryKey, AnUnlockAnswerAfterTheWindowClosedHoldsNothing) {
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    m_recovery->unlock(secret(kPassword));
    // Closes the window while the unlock is still running, so its answer meets an empty list of
    // steps and must not fill the model again.
    m_recovery->abandonFlow();
    await([&] { return !m_recovery->isUnlocking(); });
    settle();
    EXPECT_TRUE(nothingHeld(*m_recovery));
    EXPECT_TRUE(m_recovery->steps().empty());
    EXPECT_FALSE(m_recoveryObserver->calls.contains("show 1"));
    EXPECT_FALSE(m_recoveryObserver->calls.contains("finished"));
    // Removing from the empty list is quiet.
    m_recovery->completeCurrentStep();
    settle();
    EXPECT_FALSE(m_recoveryObserver->calls.contains("finished"));
}

TEST_F(ResetRecoveryKey, MissingIdentityStillMovesOnWithoutAKey) {
    m_settings->set(defaultsKeys::currentUserIdentityData, std::nullopt);
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    // With no stored identity there is nothing to update, so the model reports the missing data
    // and holds no identity. The upload of nothing below then fails without a request.
    m_recovery->generateUpdatedIdentity({});
    EXPECT_TRUE(m_recoveryObserver->calls.contains("userDataMissing"));
    m_recovery->uploadUpdatedIdentity(std::nullopt);
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(m_recoveryObserver->calls.contains("updateFailed"));
    EXPECT_TRUE(requests("PUT", kIdentities).empty());
}

// The one case at the real cost for the new key: it opens the identity at that cost.
TEST_F(ResetRecoveryKey, EndToEndAtTheRealCost) {
    makeViewModels(CXArgon2Cost::moderate());
    reachRecoveryPresentation();
    const std::string newKey = shownKey();
    upload();
    await([&] { return m_recoveryObserver->calls.contains("finished"); });
    // Argon2 gives another key at another cost, so only a toolbox at the moderate cost can open
    // what this save encrypted.
    const auto real = std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(),
                                                            CXArgon2Cost::moderate());
    EXPECT_TRUE(opensRecovery(storedAtService()["identity"]["keys"][0], newKey, real));
}

// The service took the new key: the settings follow it, though the window went meanwhile.
TEST_F(ResetRecoveryKey, ASaveAnsweredAfterTheWindowClosedStillStoresButShowsNothing) {
    reachRecoveryPresentation();
    m_recoveryObserver->calls.clear();
    m_recovery->uploadUpdatedIdentity(m_recovery->updatedIdentity());
    // Called before the main loop runs again, so the answer to the save comes in after the flow
    // was given up.
    m_recovery->abandonFlow();
    await([&] { return !m_recovery->isSaving(); });
    settle();
    // If closing the window also dropped the storing, the settings would keep a recovery
    // encryption that the service has already replaced.
    EXPECT_EQ(storedIdentity()["keys"][0], storedAtService()["identity"]["keys"][0]);
    EXPECT_NE(storedIdentity()["keys"][0]["encrypted_recovery_key"],
              m_identity.keys["encrypted_recovery_key"]);
    EXPECT_FALSE(m_recoveryObserver->calls.contains("finished"));
    EXPECT_TRUE(m_recovery->steps().empty());
    EXPECT_TRUE(nothingHeld(*m_recovery));
}
