/*
 * Runs the option item service with a real settings repository against an emulated server and
 * checks three things: what reaches the repository, which requests went out and what was logged.
 * Work flows two ways. Loads fetch an item, check its signatures and replace the repository's
 * list, while repository changes reach the service as an observer and leave as POST or PUT
 * requests. The tests pump the main queue until a condition holds, so an expectation on requests
 * or values comes after such a wait. Where a test must prove that something was written, it
 * empties the repository and loads again, so the values can come from the server alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "AccountItemsFixture.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/IdentityItemsRequests.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "storage/accountsettings/SettingsStorageRepository.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/DefaultsKey.h"
#include "userstore/testing/HeldSecretKeyGate.h"

namespace itemstest {
namespace {

using cofferix::CommonError;

// Builds one repository and one service per test around a gate that already holds the user's key.
// Tests that need the key to arrive late replace the gate and the service together, because the
// service keeps the gate pointer it was constructed with.
class OptionItem : public AccountItemsFixture {
protected:
    void SetUp() override {
        AccountItemsFixture::SetUp();
        m_repository =
            std::make_shared<cofferix::SettingsStorageRepository>(m_log.logger(), m_toolbox);
        // The signed-in account's keys are known only once the harness is set up.
        m_gate = std::make_shared<userstoretest::HeldSecretKeyGate>(me.keys.secretKey);
        // The service and the fixture share the repository, so a test can seed it before a load
        // and read the installed result straight from it afterwards.
        m_options = std::make_shared<cofferix::OptionItemService>(
            m_gate, m_service, m_settings, m_repository, m_handler,
            std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger()),
            m_log.logger());
    }

    // Loads on the main queue and waits for the outcome: none on success.
    std::optional<CommonError::Case> load() {
        // The completion captures these locals by reference, so the function has to pump the queue
        // until the callback has run. `done` is set after `error`, and the wait looks at `done`
        // alone because an empty error is also the successful outcome.
        bool done = false;
        rx::Error error;
        m_options->loadOptionItem(dispatch::main(), [&](rx::Error failure) {
            error = failure;
            done = true;
        });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        if (!error) {
            return std::nullopt;
        }
        // The error arrives as an exception pointer, and rethrowing it is the way to read its
        // kind. A failure that is not a CommonError, such as a request's own error, is reported as
        // `unknown`, so it can't pass for success.
        try {
            std::rethrow_exception(error);
        } catch (const CommonError& failure) {
            return failure.kind();
        } catch (...) {
            return CommonError::Case::unknown;
        }
    }

    // Observes the repository, as after unlock, and waits until every change is written.
    void observe() {
        // Registration is what makes repository changes reach the service; a test that skips this
        // can set values without causing a write.
        m_repository->addObserver(m_options);
        m_options->setStorageObserverStarted(true);
    }
    // Call this after the change has been made: the count is also zero before any change, and the
    // wait would then end at once without proving anything.
    void awaitWritten() {
        EXPECT_TRUE(
            dispatch::testing::runMainUntil([&] { return m_options->pendingChangeCount() == 0; }));
    }
    // Counts the requests to the identity items path by HTTP method. Items a test posts itself are
    // counted too, so an expected POST count of 1 can mean that the service sent none.
    std::size_t sentWith(const std::string& method) const {
        std::size_t n = 0;
        for (const auto& entry : sent(cofferix::kIdentityItemsPath)) {
            n += entry["method"] == method ? 1 : 0;
        }
        return n;
    }

    // Kept as the concrete test type, since the tests call `waiting()` and `unlock()` on it.
    std::shared_ptr<userstoretest::HeldSecretKeyGate> m_gate;
    std::shared_ptr<cofferix::SettingsStorageRepository> m_repository;
    std::shared_ptr<cofferix::OptionItemService> m_options;
};

TEST_F(OptionItem, AnItemOfTheUserIsInstalledWithItsList) {
    const api::StorageValues settings{{"launched_count", "3"}, {"view_mode", "list"}};
    const auto item = m_options->encryptedOptionItem("option-1", settings, me.keys.secretKey);
    EXPECT_EQ(item.type, "option");
    EXPECT_EQ(item.id, "option-1");

    // Seeds an entry the item lacks. The list must end with 2 entries, not 3, which shows that
    // installing replaces the list and doesn't merge into it.
    m_repository->replaceContent({{"local_only", "x"}}, std::nullopt);
    m_options->installOptionItem(item, me.keys.secretKey);
    const auto values = m_repository->storageValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value, "3");
    ASSERT_TRUE(m_repository->optionItem());
    EXPECT_EQ(m_repository->optionItem()->id, "option-1");
}

TEST_F(OptionItem, AnItemNotMadeByTheUserLeavesTheListAsItWas) {
    // Another identity makes an item and seals its keys to the user: it opens, but its editor
    // signature is not the user's.
    const auto stranger = m_toolbox->generateSigningKeyPair();
    // Made with the user's own keys, so it decrypts and its list is well formed. Swapping in the
    // stranger's editor signature below leaves that one check to fail.
    auto hostile = m_factory.createItem(api::StorageValues{{"cloud_keys", "theirs"}}, "option",
                                        "option-x", me.keyId, me.keys.publicKey, me.keys.secretKey);
    const auto strangers =
        m_factory.createItem(api::StorageValues{{"cloud_keys", "theirs"}}, "option", "option-x",
                             "k", stranger.publicKey, stranger.secretKey);
    hostile.editorSignature = strangers.editorSignature;
    auto badValueSignature = m_factory.createItem(api::StorageValues{}, "option", "option-y",
                                                  me.keyId, me.keys.publicKey, me.keys.secretKey);
    // This signature belongs to another item with another value, so it can't verify here, while
    // the editor signature stays the user's own.
    badValueSignature.valueSignature = hostile.valueSignature;
    // Properly signed by the user but holding a folder value, so it gets past the signatures and
    // fails when its content is read as a settings list.
    auto notAList = m_factory.createItem(cofferix::FolderItemValue{}, "option", "option-w",
                                         me.keyId, me.keys.publicKey, me.keys.secretKey);

    m_repository->replaceContent({{"view_mode", "mine"}}, std::nullopt);
    EXPECT_EQ(failure([&] { m_options->installOptionItem(hostile, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(failure([&] { m_options->installOptionItem(badValueSignature, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(failure([&] { m_options->installOptionItem(notAList, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::viewMode), "mine");
    EXPECT_FALSE(m_repository->optionItem());
    // One count for each signature message across three refused items: the folder item is refused
    // with the same error but logs neither message.
    EXPECT_EQ(m_log.count("Option item check failed: the editor signature does not verify with "
                          "the identity key"),
              1u);
    EXPECT_EQ(m_log.count("Option item check failed: the value signature does not verify with "
                          "the item key"),
              1u);
}

// The service hands out an option item of another identity, its keys sealed to the user: it
// opens, but the user did not make it.
TEST_F(OptionItem, ALoadedItemOfAnotherIdentityLeavesTheListAsItWas) {
    const auto stranger = newPerson();
    const auto item = m_factory.createItem(api::StorageValues{{"cloud_keys", "theirs"}}, "option",
                                           "b0000000-0000-4000-8000-000000000001", stranger.keyId,
                                           stranger.keys.publicKey, stranger.keys.secretKey);
    signIn(stranger);
    // The item has to be created while the stranger is signed in; the session goes back to the
    // user only after the share is in place.
    ASSERT_FALSE(std::holds_alternative<CommonError>(
        run(cofferix::APIRequestIdentityItems::initCreating({item}))));
    // Takes the item key out with the stranger's keys and seals it again to the user's public key.
    // Without this the load would fail at opening the item and never reach the signature check
    // under test.
    const auto itemKey = m_toolbox->openSealedBoxWithSigningKeys(
        item.itemKey.encryptedItemPrivateKey, stranger.keys.secretKey, stranger.keys.publicKey);
    const auto sealed = m_toolbox->sealToSigningKey(me.keys.publicKey, itemKey.bytes());
    // The share carries two signatures over the same sealed bytes, one by the item key and one by
    // the stranger's identity key, and the 201 below confirms that the server accepted it.
    const auto answer = apitest::emulatorCall(
        "POST", "/_emulator/vaults/shares",
        nlohmann::json{{"item_id", item.id},
                       {"identity_key_id", me.keyId},
                       {"sharer_identity_key_id", stranger.keyId},
                       {"encrypted_item_private_key", m_toolbox->encodeBase64(sealed)},
                       {"item_signature",
                        m_toolbox->encodeBase64(m_toolbox->signBase64OfMessage(sealed, itemKey))},
                       {"sharer_signature", m_toolbox->encodeBase64(m_toolbox->signBase64OfMessage(
                                                sealed, stranger.keys.secretKey))},
                       {"acls", {"owner"}}});
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
    signIn(me);

    m_repository->replaceContent({{"cloud_keys", "mine"}}, std::nullopt);
    EXPECT_EQ(load(), CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::cloudKeys), "mine");
    EXPECT_FALSE(m_repository->optionItem());
    EXPECT_EQ(m_log.count("Option item check failed: the editor signature does not verify with "
                          "the identity key"),
              1u);
}

TEST_F(OptionItem, TheIdentityGateOfTheBuilding) {
    storeUser(me, true);  // an organisation member without an organisation key
    EXPECT_EQ(failure([&] { m_options->encryptedOptionItem("o", {}, me.keys.secretKey); }),
              CommonError::Case::organizationKeyNotFound);
    EXPECT_EQ(m_log.count("Error to create encrypted option item: Error - failed to get "
                          "organization key"),
              1u);
    // With no stored user the gate stops earlier, at the missing identity, so the error differs
    // from the organisation case above.
    forgetUser();
    EXPECT_EQ(failure([&] { m_options->encryptedOptionItem("o", {}, me.keys.secretKey); }),
              CommonError::Case::identityAndIdentityKeysNotFound);
}

TEST_F(OptionItem, LoadInstallsTheFirstOfTheServersItems) {
    // An answer without items is treated like a body that does not decode: same error, same log
    // line.
    EXPECT_EQ(load(), CommonError::Case::failedToDecodeOptionItem);  // none on the server yet
    EXPECT_EQ(m_log.count("Failed to parse identity option item from JSON"), 1u);

    postItem(m_options->encryptedOptionItem("a0000000-0000-4000-8000-000000000001",
                                            {{"launched_count", "5"}}, me.keys.secretKey));
    postItem(m_options->encryptedOptionItem("a0000000-0000-4000-8000-000000000002",
                                            {{"launched_count", "9"}}, me.keys.secretKey));
    m_repository->replaceContent({{"local_only", "x"}}, std::nullopt);
    EXPECT_EQ(load(), std::nullopt);
    EXPECT_EQ(m_log.count("Identity option item successfully fetched, count - 2"), 1u);
    const auto values = m_repository->storageValues();
    ASSERT_EQ(values.size(), 1u);  // the local-only entry is dropped
    ASSERT_TRUE(m_repository->optionItem());
    // The test does not assume which item the server lists first. It checks that value and id
    // belong together: "5" goes with the id ending in 1, "9" with the one ending in 2.
    EXPECT_EQ(values[0].value == "5" ? "a0000000-0000-4000-8000-000000000001"
                                     : "a0000000-0000-4000-8000-000000000002",
              m_repository->optionItem()->id);
}

TEST_F(OptionItem, ALoadWaitsForTheKey) {
    postItem(m_options->encryptedOptionItem("c0000000-0000-4000-8000-000000000001",
                                            {{"is_file_added", "true"}}, me.keys.secretKey));
    // Built without a key, this gate holds its callers until `unlock`.
    m_gate = std::make_shared<userstoretest::HeldSecretKeyGate>();
    m_options = std::make_shared<cofferix::OptionItemService>(
        m_gate, m_service, m_settings, m_repository, m_handler,
        std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger()), m_log.logger());
    bool done = false;
    m_options->loadOptionItem(dispatch::main(), [&](rx::Error) { done = true; });
    // One waiter means the load has come as far as asking for the key. The checks that follow show
    // that it neither completes nor installs anything until the key arrives.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_gate->waiting() == 1; }));
    EXPECT_FALSE(done);
    EXPECT_FALSE(m_repository->value(api::StorageValueKey::isFileAdded));
    m_gate->unlock(me.keys.secretKey);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
    EXPECT_EQ(m_repository->value(api::StorageValueKey::isFileAdded), "true");
}

TEST_F(OptionItem, QuickChangesOnAFreshAccountMakeOneItem) {
    signIn(me);
    observe();
    const api::StorageValueKey keys[] = {api::StorageValueKey::launchedCount,
                                         api::StorageValueKey::isFileAdded,
                                         api::StorageValueKey::feedbackClosedCount,
                                         api::StorageValueKey::nextFeedbackTimestamp,
                                         api::StorageValueKey::lastFeedbackTimestamp,
                                         api::StorageValueKey::viewMode,
                                         api::StorageValueKey::isGrid,
                                         api::StorageValueKey::shareStats,
                                         api::StorageValueKey::isOnboardingPassed,
                                         api::StorageValueKey::isWelcomeScreenPassed};
    // The values run from "0" to "9" in the order of the array, so the last key,
    // `isWelcomeScreenPassed`, must come back as "9".
    int n = 0;
    for (const auto key : keys) {
        m_repository->setValue(std::to_string(n++), key);
    }
    awaitWritten();
    EXPECT_EQ(sentWith("POST"), 1u);
    // The first write may leave with only some of the ten changes. Those made while it runs go out
    // together in one further write, so there is at most one PUT however the timing falls.
    EXPECT_LE(sentWith("PUT"), 1u);

    m_repository->replaceContent({}, std::nullopt);
    EXPECT_EQ(load(), std::nullopt);
    // A count of 2 in the log would mean that the quick changes had created a second item.
    EXPECT_EQ(m_log.count("Identity option item successfully fetched, count - 2"), 0u);
    EXPECT_EQ(m_repository->storageValues().size(), 10u);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::isWelcomeScreenPassed), "9");
}

TEST_F(OptionItem, AChangeBeforeTheFirstLoadUpdatesTheExistingItem) {
    postItem(m_options->encryptedOptionItem("d0000000-0000-4000-8000-000000000001",
                                            {{"launched_count", "5"}}, me.keys.secretKey));
    observe();
    // The repository holds no option item at this point, so the service has to find the existing
    // one on the server before writing. That lookup is why the change goes out as a PUT.
    m_repository->setValue("true", api::StorageValueKey::isFileAdded);
    awaitWritten();
    EXPECT_EQ(sentWith("POST"), 1u);  // the test's own
    EXPECT_EQ(sentWith("PUT"), 1u);

    m_repository->replaceContent({}, std::nullopt);
    EXPECT_EQ(load(), std::nullopt);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::launchedCount), "5");
    EXPECT_EQ(m_repository->value(api::StorageValueKey::isFileAdded), "true");
}

TEST_F(OptionItem, ChangesDuringAMigrationStayLocal) {
    // Both values are tried because a stored `false` also keeps changes local: the change shows in
    // the repository but is never counted as pending.
    for (const bool flag : {true, false}) {
        m_settings->set(cofferix::defaultsKeys::userStartedMigrationFlow, flag);
        observe();
        m_repository->setValue("1", api::StorageValueKey::launchedCount);
        EXPECT_EQ(m_options->pendingChangeCount(), 0u);
        EXPECT_EQ(m_repository->value(api::StorageValueKey::launchedCount), "1");
        m_repository->clear();
    }
    // Lets work already queued on the main queue run before the requests are counted, so a write
    // scheduled there would be noticed.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(sentWith("POST") + sentWith("PUT"), 0u);
}

TEST_F(OptionItem, AStaleUpdateIsRetriedOnTopOfTheOtherWrite) {
    postItem(m_options->encryptedOptionItem("e0000000-0000-4000-8000-000000000001",
                                            {{"launched_count", "5"}}, me.keys.secretKey));
    // Gives this session its copy of the item before the other session writes, which is what makes
    // that copy stale later.
    ASSERT_EQ(load(), std::nullopt);
    observe();

    // A second session of the same user changes the item first.
    auto otherRepository =
        std::make_shared<cofferix::SettingsStorageRepository>(m_log.logger(), m_toolbox);
    // Shares the server connection and the gate but has a repository of its own, so the first
    // session learns nothing of the change made here.
    auto other = std::make_shared<cofferix::OptionItemService>(
        m_gate, m_service, m_settings, otherRepository, m_handler,
        std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger()), m_log.logger());
    otherRepository->addObserver(other);
    otherRepository->setValue("grid", api::StorageValueKey::viewMode);
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return other->pendingChangeCount() == 0; }));

    m_repository->setValue("true", api::StorageValueKey::isFileAdded);
    awaitWritten();
    EXPECT_EQ(sentWith("PUT"), 3u);  // the other's, the stale one, the retry

    m_repository->replaceContent({}, std::nullopt);
    EXPECT_EQ(load(), std::nullopt);
    // The three values come from three writes: "grid" from the other session, "true" from the
    // retry and "5" from the item first posted. Losing any of them would mean that the retry
    // overwrote the list instead of building on the reloaded one.
    EXPECT_EQ(m_repository->value(api::StorageValueKey::viewMode), "grid");
    EXPECT_EQ(m_repository->value(api::StorageValueKey::isFileAdded), "true");
    EXPECT_EQ(m_repository->value(api::StorageValueKey::launchedCount), "5");
}

TEST_F(OptionItem, AWriteWaitsForTheKey) {
    signIn(me);
    m_gate = std::make_shared<userstoretest::HeldSecretKeyGate>();
    m_options = std::make_shared<cofferix::OptionItemService>(
        m_gate, m_service, m_settings, m_repository, m_handler,
        std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger()), m_log.logger());
    observe();
    m_repository->setValue("1", api::StorageValueKey::launchedCount);
    // The write has asked for the key and is held there, so no POST may have gone out yet.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_gate->waiting() == 1; }));
    EXPECT_EQ(sentWith("POST"), 0u);
    m_gate->unlock(me.keys.secretKey);
    awaitWritten();
    EXPECT_EQ(sentWith("POST"), 1u);
}

TEST_F(OptionItem, AMemberWithoutOrganizationKeyKeepsTheChangeLocal) {
    signIn(me);
    storeUser(me, true);
    observe();
    m_repository->setValue("1", api::StorageValueKey::launchedCount);
    // Waits for the log line because the change is never confirmed written here; waiting for an
    // empty pending list would not end in success.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return m_log.count(
                   "Error to create encrypted option item: Error - failed to get "
                   "organization key") == 1;
    }));
    EXPECT_EQ(sentWith("POST") + sentWith("PUT"), 0u);
    // The refused write keeps its change: it still counts as pending and the repository still
    // shows the new value.
    EXPECT_EQ(m_options->pendingChangeCount(), 1u);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::launchedCount), "1");
}

TEST_F(OptionItem, TheStreamsFetchAndUpdate) {
    postItem(m_options->encryptedOptionItem("f0000000-0000-4000-8000-000000000001",
                                            {{"launched_count", "5"}}, me.keys.secretKey));
    const auto fetched = componenttest::await(m_options->getOptionItem());
    ASSERT_EQ(fetched.values.size(), 1u);
    EXPECT_EQ(fetched.values[0].id, "f0000000-0000-4000-8000-000000000001");

    // `fetched` keeps the item as it was before this update, which the last step relies on to send
    // a stale one.
    const auto updated = componenttest::await(
        m_options->updateOptionItem({{"launched_count", "6"}}, fetched.values[0]));
    EXPECT_EQ(updated.values.size(), 1u);
    EXPECT_EQ(load(), std::nullopt);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::launchedCount), "6");

    // The same stale item again: the service refuses it, and the stream fails.
    const auto stale = componenttest::await(
        m_options->updateOptionItem({{"launched_count", "7"}}, fetched.values[0]));
    // The stream makes a single attempt with the item it is given. The reload and retry belong to
    // the writer, so here the refusal reaches the caller as an error with no value.
    EXPECT_TRUE(stale.values.empty());
    EXPECT_TRUE(stale.error);
}

TEST_F(OptionItem, TheRegisteredServiceIsOneInstanceUnderBothNames) {
    cofferix::DependencySet set;
    // Both entries must be stored before registering, since the registration needs them and stops
    // the process otherwise.
    set.store<cofferix::APIServiceProtocol>(m_service);
    set.store<cofferix::FolderItemsStorageProtocol>(m_cache);
    cofferix::registerOptionItemService(set, m_gate);
    const auto service = set.resolve<cofferix::OptionItemService>();
    ASSERT_NE(service, nullptr);
    // Comparing the pointers shows that the two names share one object; separate instances would
    // each keep their own pending changes and writer.
    EXPECT_EQ(set.resolve<cofferix::OptionItemMigrationManaging>().get(), service.get());
    EXPECT_FALSE(service->storageObserverStarted());
}

}  // namespace
}  // namespace itemstest
