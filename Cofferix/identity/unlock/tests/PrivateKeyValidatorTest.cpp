/*
 * Exercises the service that hands the secret key to those who ask for it. With a key in the key
 * store a request is answered on the requester's own queue; without one it waits for
 * handleKeyUnlock. An unlock also saves the key, creates the user's stores and starts the identity
 * set-up in the core, which ends in a reload of the lockers or in an alert. Answers arrive on
 * other queues, so the cases wait on the main loop for a condition, then settle the queues before
 * asserting that nothing more came.
 */
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "UnlockFixture.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/user/EncryptedUserSettingsStorage.h"
#include "storage/user/UserSettingsStorageFactory.h"

namespace unlocktest {
namespace {

using cofferix::PrivateKeyValidatorService;

// What the completions of one case received: the queue each ran on and the key's first byte.
class Answers {
public:
    // The completion keeps a pointer to this recorder. In the cases the recorder is declared after
    // its queue and so destroyed first, which is why they settle the queue before they end. The
    // first byte is enough to tell keys apart, since keyOf(7) yields a key starting with 7.
    cofferix::SecretKeyGate::Completion completion(int request = 0) {
        return [this, request](const CXSecretBytes& key) {
            std::lock_guard lock(m_mutex);
            m_answers.push_back({dispatch::currentQueueLabel(), key.bytes()[0], request});
        };
    }
    struct Answer {
        std::string queue;
        std::uint8_t firstByte;
        int request;
    };
    // Returns a copy made under the lock, so a case can walk through it while completions on other
    // queues still append.
    std::vector<Answer> all() const {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }
    std::size_t count() const { return all().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
};

// Runs everything posted to the queue so far.
void settle(dispatch::Queue& queue) {
    // The queues passed in are serial, so the empty item gets its turn after everything posted
    // before it, and sync returns once it has run.
    queue.sync([] {});
}

class PrivateKeyValidator : public ValidatorFixture {
public:
    // Waits until the validator has queued `count` requests.
    void awaitWaiting(std::size_t count) {
        // A request is registered asynchronously. Without this wait an unlock could overtake it,
        // and the request would then be answered from the key store instead of by the unlock. A
        // failing ASSERT_TRUE leaves this helper, not the calling case.
        ASSERT_TRUE(dispatch::testing::runMainUntil(
            [&] { return m_validator->waitingRequests() == count; }));
    }
};

// Counts the stores it makes.
class CountingSettingsFactory final : public cofferix::EncryptedUserSettingsStorageFactory {
public:
    CountingSettingsFactory(std::shared_ptr<cofferix::SecretKeyGate> gate,
                            std::shared_ptr<cofferix::PersistentStorage> settings,
                            vexo::Logger& logger)
        : m_gate(std::move(gate)), m_settings(std::move(settings)), m_logger(logger) {}

    // Creates a real store, so a case can compare the pointer before and after a second unlock.
    // The counters are mutable because this override is const.
    std::shared_ptr<cofferix::EncryptedUserSettingsStorage> makeUserSettings(
        const QString& userId, const CXSecretBytes& secretKey) const override {
        ++made;
        users.push_back(userId);
        return cofferix::EncryptedUserSettingsStorage::create(userId, secretKey, m_gate, m_settings,
                                                              m_logger);
    }

    mutable int made = 0;
    mutable std::vector<QString> users;

private:
    std::shared_ptr<cofferix::SecretKeyGate> m_gate;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    vexo::Logger& m_logger;
};

TEST_F(PrivateKeyValidator, AnUnlockedRequestIsAnsweredFromTheKeyStoreOnItsQueueWithoutWaiting) {
    // A key in the store is what makes the service count as unlocked; no handleKeyUnlock is
    // needed.
    m_keychain->saveSecretKey(keyOf(7));
    dispatch::SerialQueue queue("unlock.request");
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion());
    // Settling the request's queue is enough. The main loop does not run here, so the answer
    // cannot depend on it.
    settle(queue);
    const auto all = answers.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].queue, "unlock.request");
    EXPECT_EQ(all[0].firstByte, 7);
    EXPECT_EQ(m_validator->waitingRequests(), 0u);
}

TEST_F(PrivateKeyValidator, LockedRequestsOnThreeQueuesAreEachAnsweredOnceOnTheirOwnQueue) {
    dispatch::SerialQueue first("unlock.first"), second("unlock.second"), third("unlock.third");
    Answers answers;
    m_validator->requestSecretKey(first, answers.completion(1));
    m_validator->requestSecretKey(second, answers.completion(2));
    m_validator->requestSecretKey(third, answers.completion(3));
    // All three have to be waiting before the unlock, so that the hand-over answers them and not
    // the key store.
    awaitWaiting(3);
    EXPECT_EQ(answers.count(), 0u);

    m_validator->handleKeyUnlock(keyOf(9));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answers.count() == 3; }));
    // The count of three may be reached while more work is queued. Emptying the queues first lets
    // a second answer to the same request show up below.
    settle(first);
    settle(second);
    settle(third);
    std::map<int, std::string> queueOf;
    for (const auto& answer : answers.all()) {
        EXPECT_EQ(answer.firstByte, 9);
        // emplace reports false when the request is already in the map: for the requests 1, 2, 2
        // the third insertion fails.
        EXPECT_TRUE(queueOf.emplace(answer.request, answer.queue).second) << "answered twice";
    }
    EXPECT_EQ(queueOf, (std::map<int, std::string>{
                           {1, "unlock.first"}, {2, "unlock.second"}, {3, "unlock.third"}}));
    EXPECT_EQ(m_validator->waitingRequests(), 0u);
    EXPECT_EQ(m_keychain->secretKey()->bytes()[0], 9);
}

TEST_F(PrivateKeyValidator, ARequestWaitingAtSignOutIsNeverAnswered) {
    dispatch::SerialQueue queue("unlock.request");
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion());
    awaitWaiting(1);
    m_validator->removeCachedPrivateData();
    // Drops the waiting request itself; clearing the cached data alone is about the key and the
    // stores.
    m_validator->removeUnlockRequests();

    storeUser(kUserId + 1);  // the next user
    // This key belongs to another user, so a request from before the sign-out must not receive it.
    m_validator->handleKeyUnlock(keyOf(3));
    // The main queue goes first, then the request's queue, so an answer passed from the one to the
    // other would still be counted.
    dispatch::testing::drainMainQueue();
    settle(queue);
    EXPECT_EQ(answers.count(), 0u);
}

TEST_F(PrivateKeyValidator, ARequestAfterRemovingTheCachedDataWaitsForTheNextUnlock) {
    dispatch::SerialQueue queue("unlock.request");
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion(1));
    awaitWaiting(1);
    m_validator->handleKeyUnlock(keyOf(1));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answers.count() == 1; }));

    // Empties the key store, so the next request has to wait even though an unlock took place
    // earlier.
    m_validator->removeCachedPrivateData();
    EXPECT_FALSE(m_keychain->secretKey());
    m_validator->requestSecretKey(queue, answers.completion(2));
    awaitWaiting(1);
    // Gives a wrongly sent answer the chance to arrive; the count must still be the 1 from the
    // first unlock.
    settle(queue);
    EXPECT_EQ(answers.count(), 1u);

    m_validator->handleKeyUnlock(keyOf(2));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answers.count() == 2; }));
    // The second answer carries the new key, 2, and not the 1 that was removed.
    EXPECT_EQ(answers.all()[1].firstByte, 2);
}

TEST_F(PrivateKeyValidator, ASecondUnlockKeepsTheUserStoresAndSavesTheKeyAgain) {
    const auto factory =
        std::make_shared<CountingSettingsFactory>(m_validator, m_settings, m_log.logger());
    // Has to be registered before the first unlock, because that is when the store is made.
    m_set.store<cofferix::EncryptedUserSettingsStorageFactory>(factory);
    m_validator->handleKeyUnlock(keyOf(1));
    const auto store = m_settings->userSettings();
    ASSERT_NE(store, nullptr);
    m_validator->handleKeyUnlock(keyOf(1));

    EXPECT_EQ(factory->made, 1);
    EXPECT_EQ(factory->users, std::vector<QString>{QStringLiteral("4711")});
    // Same pointer as after the first unlock: holders of the store keep a valid one. The key, in
    // contrast, is saved on both unlocks, which gives two saves for one store made.
    EXPECT_EQ(m_settings->userSettings(), store);
    EXPECT_EQ(m_keychain->saves(), 2);
    // Stores whose factory nobody registered stay absent.
    EXPECT_EQ(m_settings->syncMetadataStorage(), nullptr);
    EXPECT_EQ(m_settings->cloudFilesListHandler(), nullptr);

    m_validator->removeCachedPrivateData();
    EXPECT_EQ(m_settings->userSettings(), nullptr);
}

TEST_F(PrivateKeyValidator, AGoneServiceNeverCallsBack) {
    dispatch::SerialQueue queue("unlock.request");
    std::mutex gate;
    // Taken before the blocking item is posted, so that item stops at the mutex and everything
    // behind it on the serial queue stays put.
    std::unique_lock hold(gate);
    queue.async([&] { std::lock_guard wait(gate); });  // keeps the request's work item waiting
    // With the key stored, the request would be answered if the service lived on, so the silence
    // below is due to its end.
    m_keychain->saveSecretKey(keyOf(5));
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion());
    // The service goes while the request's work item is still queued; the item then has to do
    // without it.
    m_validator.reset();
    // Must come before settle, which would otherwise wait forever behind the item that waits for
    // this mutex.
    hold.unlock();
    settle(queue);
    EXPECT_EQ(answers.count(), 0u);
}

TEST_F(PrivateKeyValidator, AnUnlockWithoutAStoredUserStoresNothingAndAnswersNobody) {
    forgetUser();
    dispatch::SerialQueue queue("unlock.request");
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion());
    awaitWaiting(1);
    m_validator->handleKeyUnlock(keyOf(4));
    dispatch::testing::drainMainQueue();
    settle(queue);
    EXPECT_EQ(answers.count(), 0u);
    // The request is kept, not dropped, so it remains for a later unlock.
    EXPECT_EQ(m_validator->waitingRequests(), 1u);
    EXPECT_FALSE(m_keychain->secretKey());
    EXPECT_EQ(m_identitySetup->keys().size(), 1u);  // the core set-up still runs
    EXPECT_EQ(m_log.count("No stored user at unlock"), 1u);
}

TEST_F(PrivateKeyValidator, AFailedSaveIsLoggedAndTheWaitingRequestsAreStillAnswered) {
    // The key cannot reach the store, so the answer below must come straight from the key given to
    // handleKeyUnlock.
    m_keychain->failSaves(true);
    dispatch::SerialQueue queue("unlock.request");
    Answers answers;
    m_validator->requestSecretKey(queue, answers.completion());
    awaitWaiting(1);
    m_validator->handleKeyUnlock(keyOf(6));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return answers.count() == 1; }));
    EXPECT_EQ(m_log.count("Saving secret key to keychain failed with error: "), 1u);
    // Without a stored key a later request waits again.
    m_validator->requestSecretKey(queue, answers.completion());
    awaitWaiting(1);
}

TEST_F(PrivateKeyValidator, TheCoreSetUpReloadsTheLockersAndALockForgetsThem) {
    const auto lockers = std::make_shared<RecordingLockersHandler>();
    m_set.store<cofferix::UserLockersHandlerProtocol>(lockers);
    m_validator->handleKeyUnlock(keyOf(8));
    // The reload follows the set-up and not the unlock call itself, so it has to be waited for.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !lockers->reloadedUsers.empty(); }));
    EXPECT_EQ(lockers->reloadedUsers, std::vector<QString>{QStringLiteral("4711")});
    ASSERT_EQ(m_identitySetup->keys().size(), 1u);
    EXPECT_EQ(m_identitySetup->keys()[0].bytes()[0], 8);

    m_validator->removeCachedPrivateData();
    EXPECT_EQ(lockers->forgotten, std::vector<bool>{true});

    // A failed set-up reloads nothing.
    m_identitySetup->fail(true);
    m_validator->handleKeyUnlock(keyOf(8));
    dispatch::testing::drainMainQueue();
    // Still the one reload of the first unlock.
    EXPECT_EQ(lockers->reloadedUsers.size(), 1u);
}

// A failed set-up is logged and shown once per failure; only the retry runs it again, with the
// key the store holds then, and no finished set-up stays held.
TEST_F(PrivateKeyValidator, AFailedSetUpIsShownAndOnlyItsRetryRunsItAgain) {
    using Button = cofferix::DialogPresenter::AlertButton;
    const auto lockers = std::make_shared<RecordingLockersHandler>();
    m_set.store<cofferix::UserLockersHandlerProtocol>(lockers);
    m_identitySetup->fail(true);
    m_validator->handleKeyUnlock(keyOf(3));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_dialogs->alerts.size() == 1; }));
    EXPECT_EQ(m_log.count("Setting up the identities in the core failed with error: "), 1u);
    const auto& alert = m_dialogs->alerts[0].content;
    EXPECT_EQ(alert.title, QStringLiteral("identity_setup_failed_alert_title"));
    EXPECT_EQ(alert.subtitle, cofferix::CommonError::userNotFound().errorDescription());
    // Both buttons are needed: the first retries, the second closes.
    EXPECT_TRUE(alert.firstButtonTitle && alert.secondButtonTitle);
    EXPECT_TRUE(lockers->reloadedUsers.empty());

    // Closing runs nothing more.
    m_dialogs->alerts[0].onButton(Button::second);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_identitySetup->keys().size(), 1u);

    // Each failed attempt shows its own alert; a retry takes the key stored since.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_dialogs->alerts.back().onButton(Button::first);
        // One alert exists before the loop and each round adds one: attempt 0 waits for 2 alerts,
        // attempt 4 for 6.
        ASSERT_TRUE(dispatch::testing::runMainUntil(
            [&] { return m_dialogs->alerts.size() == std::size_t(attempt) + 2; }));
        // Checked as soon as the alert is there, so a set-up must be released by the time its
        // failure is shown.
        EXPECT_EQ(m_validator->runningSetUps(), 0u);
    }
    // One run from the unlock and five from the retries.
    EXPECT_EQ(m_identitySetup->keys().size(), 6u);
    EXPECT_EQ(m_identitySetup->keys().back().bytes()[0], 3);

    m_identitySetup->fail(false);
    m_dialogs->alerts.back().onButton(Button::first);
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return lockers->reloadedUsers.size() == 1; }));
    EXPECT_EQ(m_dialogs->alerts.size(), 6u);
    // Waited for and not just checked, since the reload can be seen before the finished set-up is
    // released.
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return m_validator->runningSetUps() == 0; }));

    // Locked meanwhile: the key store is empty, the retry waits for the next unlock.
    m_identitySetup->fail(true);
    m_validator->handleKeyUnlock(keyOf(4));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_dialogs->alerts.size() == 7; }));
    m_validator->removeCachedPrivateData();
    m_dialogs->alerts.back().onButton(Button::first);
    dispatch::testing::drainMainQueue();
    // Six runs up to the end of the loop, one successful retry and one for the unlock with key 4
    // make 8. The last retry adds none, as it finds no key.
    EXPECT_EQ(m_identitySetup->keys().size(), 8u);
    EXPECT_EQ(m_log.count("No secret key to set up the identities in the core with"), 1u);
}

// Many threads ask while the GUI thread unlocks: every request is answered exactly once, either
// from the key store or by the hand-over. Run again under the thread sanitizer.
TEST_F(PrivateKeyValidator, ConcurrentRequestsDuringAnUnlockAreEachAnsweredOnce) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    std::vector<std::unique_ptr<dispatch::SerialQueue>> queues;
    for (int i = 0; i < 4; ++i) {
        queues.push_back(std::make_unique<dispatch::SerialQueue>("unlock.q" + std::to_string(i)));
    }
    // One counter per request, 8 * 40 = 320. Atomics cannot be moved, so the vector gets its full
    // size at once.
    std::vector<std::atomic<int>> answered(kThreads * kPerThread);
    std::atomic<int> total{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Holds the threads back until all have been created, so their requests overlap with
            // the unlock and not with the start of the threads.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPerThread; ++i) {
                // Unique across threads: thread 0 has 0 to 39, thread 7 has 280 to 319. Taken
                // modulo 4, neighbouring requests go to different queues.
                const int id = t * kPerThread + i;
                m_validator->requestSecretKey(*queues[id % queues.size()],
                                              [&answered, &total, id](const CXSecretBytes& key) {
                                                  EXPECT_EQ(key.bytes()[0], 2);
                                                  ++answered[id];
                                                  ++total;
                                              });
            }
        });
    }
    go = true;
    // Races with the threads on purpose. A request may find the key already stored or be queued
    // just before the hand-over, and neither path may lose or repeat it.
    m_validator->handleKeyUnlock(keyOf(2));
    for (auto& thread : threads) {
        // The main loop does not run during the join, so requestSecretKey must return without
        // waiting for it.
        thread.join();
    }
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return total.load() == kThreads * kPerThread; }));
    for (auto& queue : queues) {
        settle(*queue);
    }
    for (int id = 0; id < kThreads * kPerThread; ++id) {
        // The total alone would not do: 320 is also reached when one request is answered twice and
        // another not at all.
        EXPECT_EQ(answered[id].load(), 1) << "request " << id;
    }
    EXPECT_EQ(m_validator->waitingRequests(), 0u);
}

}  // namespace
}  // namespace unlocktest
