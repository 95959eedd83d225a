/*
 * Tests the master-password reset from the recovery-key unlock through the new password and its
 * confirmation to the save. Each case drives the view model, then compares three things: the
 * broadcasts its observer recorded, the record in the settings and the record at the service. An
 * identity user is saved with a PUT and a user with only a keychain record with a PATCH, so both
 * paths have their own success and failure cases. The secret key opened by the recovery key is
 * held in the recovery decryption service between the steps, and the cases check when it must
 * survive and when it must be gone.
 */
#include <gtest/gtest.h>

#include "ResetFixture.h"
#include "VexoLogger/Logger.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/unlock/IdentityKeyOpener.h"
#include "storage/settings/DefaultsKey.h"

using namespace cofferix;
using namespace resettest;

namespace {

using Step = ResetPasswordFlowStep;

class ResetMasterPassword : public ResetFixture {
public:
    void SetUp() override {
        ResetFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the seeding would run on a half-built fixture.
        if (!HasFatalFailure()) {
            seedIdentity();
            makeViewModels();
        }
    }

    // The stored user has only the legacy keychain record.
    void becomeKeychainOnly() {
        // SetUp has already seeded an identity, so it is taken out of the settings first. The view
        // models are then built anew, so that no state from the identity user carries over.
        m_settings->set(defaultsKeys::currentUserIdentityData, std::nullopt);
        seedKeychainOnly();
        makeViewModels();
    }

    // Whether `secretText` opens the key of an identity record through the core's check.
    bool opens(const nlohmann::json& keys, const std::string& secretText, const char* encrypted,
               const char* signature) {
        // The result is true only if the opened key is also the seeded one; a CommonError from the
        // opener, as with a wrong secret, counts as "does not open". The same salt serves the
        // password and the recovery encryption, so a reset that changed it would break the other
        // secret.
        const IdentityKeyOpener opener(cheapToolbox(), m_log.logger());
        try {
            const CXSecretBytes key = opener.openIdentityKey(
                secret(secretText), keys["salt"].get<std::string>(),
                keys["public_key"].get<std::string>(), keys[encrypted].get<std::string>(),
                keys[signature].get<std::string>(), "test");
            return plain(key) == plain(m_identity.pair.secretKey);
        } catch (const CommonError&) {
            return false;
        }
    }
};

}  // namespace

// The steps' forward and back, from a state reached through the real unlock.
TEST_F(ResetMasterPassword, ForwardAndBackOfEachStep) {
    // One press of forward or back: arrange brings a new model to the step, expected lists only
    // the broadcasts of the press itself, and after is the step it must end on. An empty expected
    // list means the press is ignored.
    struct Case {
        const char* name;
        std::function<void(ResetFixture&)> arrange;
        bool forward;
        QStringList expected;
        Step after;
    };
    // Passes the first step with a real unlock and types the given password. The returned function
    // captures the password by value, because it runs long after this call has returned.
    const auto onCreate = [](const std::string& password) {
        return [password](ResetFixture& rig) {
            rig.m_master->unlockWithRecoveryKey(secret(kRecoveryKey));
            rig.await([&] { return !rig.m_master->isUnlocking(); });
            rig.m_master->newPasswordChanged(secret(password));
        };
    };
    // The new password is fixed at "123456" here, so a row varies only the confirmation.
    const auto onConfirm = [onCreate](const std::string& confirmation) {
        return [onCreate, confirmation](ResetFixture& rig) {
            onCreate("123456")(rig);
            rig.m_master->proceedToConfirmation();
            rig.m_master->confirmationChanged(secret(confirmation));
        };
    };
    // The rows pin the limit of six characters from both sides: "12345" stays and "123456" moves
    // on. "123457" has the full length too, so only its difference from "123456" can hold the
    // confirmation step back.
    const std::vector<Case> cases = {
        {"recovery forward asks its screen",
         [](ResetFixture&) {},
         true,
         {"unlockRequested"},
         Step::resetMasterPasswordScreen},
        {"recovery back cancels",
         [](ResetFixture&) {},
         false,
         {"cancel"},
         Step::resetMasterPasswordScreen},
        {"create forward with 5 characters stays",
         onCreate("12345"),
         true,
         {},
         Step::createNewPasswordScreen},
        {"create forward with 6 characters confirms",
         onCreate("123456"),
         true,
         {"step 2", "navigation 1 0", "confirmButton 0"},
         Step::confirmNewPasswordScreen},
        {"create back does nothing", onCreate("123456"), false, {}, Step::createNewPasswordScreen},
        {"confirm forward with different texts stays",
         onConfirm("123457"),
         true,
         {},
         Step::confirmNewPasswordScreen},
        {"confirm back keeps the texts",
         onConfirm("12345"),
         false,
         {"step 1", "navigation 0 1", "createButton 1"},
         Step::createNewPasswordScreen},
    };
    // The checks after the loop read the model that the last row leaves behind, so the row that
    // goes back from the confirmation must stay last.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        makeViewModels();
        test.arrange(*this);
        // Drops what arrange broadcast, such as the progress and step lines of the unlock, so that
        // the comparison sees the press alone.
        m_masterObserver->calls.clear();
        test.forward ? m_master->didPressForwardButton() : m_master->didPressBackButton();
        EXPECT_EQ(m_masterObserver->calls, test.expected);
        EXPECT_EQ(m_master->resetPasswordFlowStep(), test.after);
    }
    // Back on the confirmation step kept both texts.
    EXPECT_EQ(plain(m_master->resetMasterPasswordDTO().newPassword), "123456");
    EXPECT_EQ(plain(m_master->resetMasterPasswordDTO().confirmationPassword), "12345");
}

// In a navigation line the first number is back and the second forward. On the recovery-key step
// one character is enough to enable forward and an empty text disables it again, while back stays
// enabled throughout.
TEST_F(ResetMasterPassword, TextChangesEnableForwardAndTheButtons) {
    m_master->recoveryKeyChanged(secret("A"));
    m_master->recoveryKeyChanged(CXSecretBytes());
    EXPECT_EQ(m_masterObserver->calls, QStringList({"navigation 1 1", "navigation 1 0"}));
    reachConfirmation();
    m_masterObserver->calls.clear();
    // One character short of the new password, so forward and the confirm button stay off until
    // the next call completes it.
    m_master->confirmationChanged(secret("brand new passw0r"));
    m_master->confirmationChanged(secret(kNewPassword));
    EXPECT_EQ(m_masterObserver->calls, QStringList({"navigation 1 0", "confirmButton 0",
                                                    "navigation 1 1", "confirmButton 1"}));
    // Characters are counted as a person sees them: five accented letters are five.
    m_master->didPressBackButton();
    m_masterObserver->calls.clear();
    // Each letter is an "e" followed by a combining accent: 15 bytes and 10 code points in all,
    // but 5 visible characters. Counting bytes or code points would pass the limit of six and
    // enable the button. The literal is split because an "e" directly after \x81 would be read as
    // one more hex digit.
    m_master->newPasswordChanged(
        secret("e\xCC\x81"
               "e\xCC\x81"
               "e\xCC\x81"
               "e\xCC\x81"
               "e\xCC\x81"));
    EXPECT_EQ(m_masterObserver->calls, QStringList({"navigation 0 0", "createButton 0"}));
}

TEST_F(ResetMasterPassword, WrongRecoveryKeyKeepsTheStep) {
    // Differs from the right key in its last character only, F for E, so a near miss must fail
    // like any other wrong key.
    m_master->unlockWithRecoveryKey(secret("K7FIQA4CNZY4PGN1JVYJK6WRA"));
    await([&] { return !m_master->isUnlocking(); });
    EXPECT_EQ(m_masterObserver->calls,
              QStringList({"showProgress", "hideProgress", "unlockFailed 1"}));
    EXPECT_EQ(m_master->resetPasswordFlowStep(), Step::resetMasterPasswordScreen);
    // A failed unlock must leave no key behind that a later save could encrypt.
    EXPECT_TRUE(m_recoveryDecryption->secretKey().empty());
    // The key's letter case counts.
    m_masterObserver->calls.clear();
    m_master->unlockWithRecoveryKey(secret("k7pqrx2zmwb4hnc9tdvfj3lye"));
    await([&] { return !m_master->isUnlocking(); });
    EXPECT_TRUE(m_masterObserver->calls.contains("unlockFailed 1"));
}

TEST_F(ResetMasterPassword, IdentityResetChangesOnlyThePrivateFields) {
    // Copied before the reset, as the reference for both the fields that must change and those
    // that must not.
    const nlohmann::json before = m_identity.keys;
    reachConfirmation();
    confirm();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    EXPECT_EQ(m_masterObserver->calls,
              QStringList({"showProgress", "hideProgress", "finished 64 0"}));
    EXPECT_EQ(m_masterObserver->finishedKey, plain(m_identity.pair.secretKey));
    EXPECT_EQ(m_masterObserver->finishedPassword, kNewPassword);

    const nlohmann::json stored = storedIdentity()["keys"][0];
    const nlohmann::json atService = storedAtService()["identity"]["keys"][0];
    // The settings and the service are held to the same checks, since a save that updated only one
    // of them would leave the user with two different passwords.
    for (const nlohmann::json& keys : {stored, atService}) {
        EXPECT_NE(keys["encrypted_private_key"], before["encrypted_private_key"]);
        EXPECT_NE(keys["private_signature"], before["private_signature"]);
        for (const char* kept : {"encrypted_recovery_key", "recovery_signature", "public_key",
                                 "salt", "identity_key_id"}) {
            EXPECT_EQ(keys[kept], before[kept]) << kept;
        }
        EXPECT_TRUE(opens(keys, kNewPassword, "encrypted_private_key", "private_signature"));
        // The old password must stop working while the recovery key, whose fields were not
        // touched, goes on opening the same secret key.
        EXPECT_FALSE(opens(keys, kPassword, "encrypted_private_key", "private_signature"));
        EXPECT_TRUE(opens(keys, kRecoveryKey, "encrypted_recovery_key", "recovery_signature"));
    }
    // Goes through the normal unlock chain, which shows that the stored record as a whole is
    // usable and not just its single fields.
    EXPECT_EQ(unlockWith(kNewPassword), plain(m_identity.pair.secretKey));
    EXPECT_EQ(*m_readyNotifications, 1);
    // A finished reset clears the held key and the typed texts and returns to the first step, so
    // the same model can start over.
    EXPECT_TRUE(m_recoveryDecryption->secretKey().empty());
    EXPECT_TRUE(m_master->resetMasterPasswordDTO().isEmpty());
    EXPECT_EQ(m_master->resetPasswordFlowStep(), Step::resetMasterPasswordScreen);
    const nlohmann::json puts = requests("PUT", kIdentities);
    ASSERT_EQ(puts.size(), 1u);
    // Absent members go as null; the PUT carries only the key members.
    const nlohmann::json body = nlohmann::json::parse(puts[0]["body"].get<std::string>());
    EXPECT_EQ(body["keys"][0].size(), 5u);
    EXPECT_EQ(body["identity_id"], m_user["uuid"]);
}

TEST_F(ResetMasterPassword, FailedSaveThenSecondConfirmationSendsTheSameKey) {
    // Only the first PUT fails, so the second confirmation reaches a working service.
    addFault({{"path", kIdentities}, {"method", "PUT"}, {"status", 500}, {"attempts", {1}}});
    reachConfirmation();
    confirm();
    // Runs what the answer may still have posted to the main queue, so that the list of broadcasts
    // is complete when compared.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_masterObserver->calls, QStringList({"showProgress", "hideProgress", "saveFailed"}));
    EXPECT_EQ(m_master->resetPasswordFlowStep(), Step::confirmNewPasswordScreen);
    // The key opened by the recovery key has to outlive a failed save; otherwise the second
    // confirmation would have nothing to encrypt and the user would have to unlock again.
    EXPECT_EQ(m_recoveryDecryption->secretKey().size(), 64u);
    EXPECT_EQ(storedIdentity()["keys"][0], m_identity.keys);

    confirm();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    const nlohmann::json atService = storedAtService()["identity"]["keys"][0];
    EXPECT_TRUE(opens(atService, kNewPassword, "encrypted_private_key", "private_signature"));
    EXPECT_EQ(requests("PUT", kIdentities).size(), 2u);
}

// The connection flag may only choose the alert after a failure. A save the service has answered
// with success counts, even while the flag says offline.
TEST_F(ResetMasterPassword, SuccessReportedOfflineStillFinishes) {
    *m_connected = false;
    reachConfirmation();
    confirm();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    EXPECT_FALSE(m_masterObserver->calls.contains("noInternet"));
    EXPECT_EQ(unlockWith(kNewPassword), plain(m_identity.pair.secretKey));
}

TEST_F(ResetMasterPassword, FailureOfflineShowsTheNoInternetAlert) {
    *m_connected = false;
    // The same kind of failure with a connection gives "saveFailed"; offline, "noInternet" takes
    // its place and the two are not shown together.
    addFault({{"path", kIdentities}, {"method", "PUT"}, {"status", 503}});
    reachConfirmation();
    confirm();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_masterObserver->calls, QStringList({"showProgress", "hideProgress", "noInternet"}));
}

// A key of the wrong kind (here: none) is never encrypted and sent.
TEST_F(ResetMasterPassword, AnEmptyHeldKeyIsRefusedWithoutARequest) {
    reachConfirmation();
    // Takes the key away after the steps were passed, so only the check within the save itself can
    // notice.
    m_recoveryDecryption->clearSecretKey();
    confirm();
    dispatch::testing::drainMainQueue();
    // There is no "showProgress" in the list: the refusal comes before the save is shown as
    // started.
    EXPECT_EQ(m_masterObserver->calls, QStringList({"saveFailed"}));
    EXPECT_TRUE(requests("PUT", kIdentities).empty());
    EXPECT_EQ(storedAtService()["identity"]["keys"][0]["encrypted_private_key"],
              m_identity.keys["encrypted_private_key"]);
}

TEST_F(ResetMasterPassword, LeavingTheFlowEmptiesItAndDropsALateUnlock) {
    m_master->recoveryKeyChanged(secret(kRecoveryKey));
    m_master->unlockWithRecoveryKey(secret(kRecoveryKey));
    // Leaves while the unlock is still running. Its answer arrives later and must neither store
    // the key nor move the flow to the password step.
    m_master->leaveFlow();
    settle();
    await([&] { return !m_master->isUnlocking(); });
    EXPECT_TRUE(m_recoveryDecryption->secretKey().empty());
    EXPECT_FALSE(m_masterObserver->calls.contains("step 1"));
    EXPECT_TRUE(m_master->resetMasterPasswordDTO().isEmpty());

    // The second half leaves from the last step, where texts and key are all held, and also shows
    // that a flow can be used again after it was left.
    reachConfirmation();
    m_master->leaveFlow();
    EXPECT_EQ(m_master->resetPasswordFlowStep(), Step::resetMasterPasswordScreen);
    EXPECT_TRUE(m_master->resetMasterPasswordDTO().isEmpty());
    EXPECT_TRUE(m_recoveryDecryption->secretKey().empty());
}

TEST_F(ResetMasterPassword, KeychainOnlyUserIsPatchedAndTheAnswerStored) {
    becomeKeychainOnly();
    reachConfirmation();
    m_master->finishResetMasterPassword();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    EXPECT_EQ(m_masterObserver->finishedKey, plain(m_keychain.pair.secretKey));
    const nlohmann::json atService = storedAtService()["keychains"][0];
    // The seeded record with only the encrypted key replaced. Comparing whole records proves that
    // no other member changed, and the inequality below that this one did.
    nlohmann::json expected = m_keychain.record;
    expected["encrypted_private_key"] = atService["encrypted_private_key"];
    EXPECT_EQ(atService, expected);
    EXPECT_NE(atService["encrypted_private_key"], m_keychain.record["encrypted_private_key"]);
    EXPECT_EQ(storedKeychain(), atService);
    EXPECT_EQ(unlockWith(kNewPassword), plain(m_keychain.pair.secretKey));
    const nlohmann::json patches = requests("PATCH", "/v1/users/keychains/" + m_guid);
    ASSERT_EQ(patches.size(), 1u);
    // The patch carries a single member, unlike the PUT of an identity, which sends its key
    // members together.
    EXPECT_EQ(nlohmann::json::parse(patches[0]["body"].get<std::string>()).size(), 1u);
}

TEST_F(ResetMasterPassword, AGarbledPatchAnswerStillLeavesARecordTheNewPasswordOpens) {
    becomeKeychainOnly();
    // The body breaks off in the middle of the object, so it cannot be parsed. The patch itself
    // does take effect, as the comparison with the service's record below shows.
    addFault({{"path", "/v1/users/keychains/" + m_guid},
              {"method", "PATCH"},
              {"status", 200},
              {"after", true},
              {"body", "{\"guid\": 12"}});
    reachConfirmation();
    m_master->finishResetMasterPassword();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    const nlohmann::json stored = storedKeychain();
    ASSERT_TRUE(stored.is_object()) << stored.dump();
    EXPECT_EQ(stored["guid"], m_guid);
    // With no usable answer the settings must still get the encryption the service took; keeping
    // the old record would leave the old password valid on this side only.
    EXPECT_EQ(stored["encrypted_private_key"],
              storedAtService()["keychains"][0]["encrypted_private_key"]);
    EXPECT_EQ(unlockWith(kNewPassword), plain(m_keychain.pair.secretKey));
    EXPECT_GE(m_log.count("The keychain answer is not the patched record"), 1u);
}

TEST_F(ResetMasterPassword, ARefusedPatchStoresNothing) {
    becomeKeychainOnly();
    addFault({{"path", "/v1/users/keychains/" + m_guid}, {"method", "PATCH"}, {"status", 404}});
    reachConfirmation();
    confirm();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_masterObserver->calls, QStringList({"showProgress", "hideProgress", "saveFailed"}));
    EXPECT_EQ(storedKeychain(), m_keychain.record);
    // The keychain's secret key has size 32, against 64 for an identity's. It is still held after
    // the refusal, so the save can be tried again.
    EXPECT_EQ(m_recoveryDecryption->secretKey().size(), 32u);
}

// The one case at the stored keys' real cost: the new encryption opens at that cost.
TEST_F(ResetMasterPassword, EndToEndAtTheRealCost) {
    // The other cases encrypt at the cheap cost to stay fast.
    makeViewModels(CXArgon2Cost::moderate());
    reachConfirmation();
    m_master->finishResetMasterPassword();
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !m_masterObserver->finishedKey.empty(); }));
    const nlohmann::json keys = storedAtService()["identity"]["keys"][0];
    const auto real = std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(),
                                                            CXArgon2Cost::moderate());
    // The opener needs the same cost as the encryption: Argon2 derives a different key from the
    // same password and salt when the cost differs, so the cheap toolbox could not open this
    // record.
    const IdentityKeyOpener opener(real, m_log.logger());
    const CXSecretBytes key = opener.openIdentityKey(
        secret(kNewPassword), keys["salt"].get<std::string>(),
        keys["public_key"].get<std::string>(), keys["encrypted_private_key"].get<std::string>(),
        keys["private_signature"].get<std::string>(), "test");
    EXPECT_EQ(plain(key), plain(m_identity.pair.secretKey));
}

// Holds each answer of the real client until the test lets it through.
class HeldAnswers final : public APIServiceProtocol {
public:
    explicit HeldAnswers(std::shared_ptr<APIServiceProtocol> real) : m_real(std::move(real)) {}
    // The request goes out at once and only its completion is kept, so the service has already
    // acted when an entry appears in held. The callback captures this, so the object must live
    // until the last answer has come in.
    std::shared_ptr<APIRequestCancallable> executeRequest(const ApiRequest& request,
                                                          dispatch::Queue* queue,
                                                          APICompletion completion,
                                                          const RequestOptions& options) override {
        return m_real->executeRequest(
            request, queue,
            [this, completion](RequestResult result) {
                held.push_back([completion, result] { completion(result); });
            },
            options);
    }
    void checkUserSession(std::function<void(bool)> completion) override {
        m_real->checkUserSession(std::move(completion));
    }
    // Kept in order of arrival. Calling an entry delivers that answer on the calling thread.
    std::vector<std::function<void()>> held;

private:
    std::shared_ptr<APIServiceProtocol> m_real;
};

// The service took the new encryption: the settings follow it, though the flow was left.
TEST_F(ResetMasterPassword, ASaveAnsweredAfterTheFlowWasLeftStillStoresButFinishesNothing) {
    const auto answers = std::make_shared<HeldAnswers>(m_service);
    makeViewModels(unlocktest::kCheapCost, answers);
    reachConfirmation();
    m_master->finishResetMasterPassword();
    // Waits until the service has answered, so that leaving the flow falls between the save at the
    // service and the news of it here.
    await([&] { return !answers->held.empty(); });
    m_master->leaveFlow();
    answers->held.front()();
    settle();
    EXPECT_FALSE(m_master->isSaving());
    const nlohmann::json atService = storedAtService()["identity"]["keys"][0];
    // Without this the service would want the new password while the settings still opened with
    // the old one.
    EXPECT_EQ(storedIdentity()["keys"][0], atService);
    EXPECT_NE(atService["encrypted_private_key"], m_identity.keys["encrypted_private_key"]);
    EXPECT_TRUE(m_masterObserver->finishedKey.empty());
    EXPECT_TRUE(m_recoveryDecryption->secretKey().empty());
}
