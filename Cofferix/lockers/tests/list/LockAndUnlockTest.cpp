
/*
 * Drives the lock and unlock services, the key validator and the keychain against a list of two
 * lockers, with test doubles for decryption, cloud keys and identity setup. An unlock sends the
 * password through decryption and emits the key, which the subscriber hands to the validator, and
 * the list then fills and mounts its first locker. A lock removes the key, empties the list and
 * ends the volumes below the mount root. The unlock's stream stays open until the cloud keys are
 * answered, so a test has to answer them before it waits for completion.
 */
#include <QDir>

#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "identity/cloudkeys/CloudKeysRetriever.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyDecryptionService.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "lockers/list/LockService.h"
#include "lockers/list/UnlockService.h"
#include "lockers/testing/BusyChild.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "rx/DisposeBag.h"
#include "rx/PublishSubject.h"
#include "unlock/testing/UnlockDoubles.h"

namespace lockerstest {
namespace {

using cofferix::CommonError;
using cofferix::LockerState;
using cofferix::UnlockSource;

// The master password "right horse" opens the fixture's key; any other fails as a wrong one.
class PasswordDecryption final : public cofferix::PrivateKeyDecryptionServiceProtocol {
public:
    explicit PasswordDecryption(CXSecretBytes key) : m_key(std::move(key)) {}
    // Answers without a wait, so the step of an unlock that a test can hold back is the cloud
    // keys. For example "wrong horse" ends the stream with decryptKeyFailed and emits no key.
    rx::Observable<CXSecretBytes> decryptKeyObservable(const CXSecretBytes& password,
                                                       UnlockSource) override {
        if (password.text() != "right horse") {
            return rx::Observable<CXSecretBytes>::error(
                std::make_exception_ptr(CommonError::decryptKeyFailed()));
        }
        return rx::Observable<CXSecretBytes>::just(m_key);
    }
    // The callback is never called; the tests rely on the unlock going through
    // decryptKeyObservable.
    void decryptKey(const CXSecretBytes&, UnlockSource,
                    std::function<void(cofferix::DecryptionResult)>) override {}

private:
    CXSecretBytes m_key;
};

// The cloud keys' retrieval, answered when the test says.
class HeldCloudKeys final : public cofferix::CloudKeysRetrieverProtocol {
public:
    rx::Observable<api::StorageValue> getDecryptedCloudKeys(
        const std::optional<CXSecretBytes>&) override {
        ++asked;
        // Each caller gets the same subject, so a test decides through answer when and how the
        // retrieval ends.
        return answer.asObservable();
    }
    rx::PublishSubject<api::StorageValue> answer;
    int asked = 0;
};

class LockAndUnlock : public TwoLockersTest {
protected:
    // The order matters: the validator must exist before adjust hands it to the handler, and the
    // handler must exist before the dependency set and the lock service take it.
    void SetUp() override {
        TwoLockersTest::SetUp();
        // Without a scratch folder the members stay null, which is why TearDown checks keychain
        // before using it.
        if (scratch.empty()) {
            return;
        }
        keychain = cofferix::KeychainService::create(log.logger(), QStringLiteral("list_test_key"));
        // A key left under this name would make the later checks on secretKey meaningless, so each
        // test starts with none.
        keychain->removeSecretKey();
        set.store<cofferix::KeychainServiceProtocol>(keychain);
        set.store<cofferix::CXCoreIdentitySetupProtocol>(
            std::make_shared<unlocktest::RecordingIdentitySetup>());
        validator =
            cofferix::PrivateKeyValidatorService::create({keychain, settings, &set, &log.logger()});
        // Makes the validator the list's key gate, so the tests drive the list through unlockWith
        // and the lock service, not through the harness's own gate.
        adjust = [this](cofferix::UserLockersHandler::Collaborators& c) { c.keyGate = validator; };
        makeHandler();
        set.store<cofferix::UserLockersHandlerProtocol>(handler);
        unlock = std::make_shared<cofferix::UnlockService>(
            std::make_shared<PasswordDecryption>(key), cloudKeys, keychain, log.logger());
        lock = std::make_shared<cofferix::LockService>(cofferix::LockService::Collaborators{
            validator, [this] { ++lockNotices; }, handler,
            [this] {
                // This step ends in an error while the session step succeeds. The lock test
                // expects both in calls and still a finished lock, so a failed destroy must not
                // hold the lock up.
                calls.push_back("destroy");
                return rx::Observable<rx::Unit>::error(
                    std::make_exception_ptr(CommonError::unknown()));
            },
            [this] {
                calls.push_back("session");
                return rx::Observable<rx::Unit>::just(rx::Unit{});
            }});
    }

    void TearDown() override {
        // The child works inside a volume and keeps it busy, so it has to end before the base
        // class cleans up.
        busy.stop();
        if (keychain) {
            keychain->removeSecretKey();
        }
        LockerListTest::TearDown();
    }

    // The unlock screen's path: the chain, then the key handed to the validator.
    struct Outcome {
        // Set as soon as the key is emitted, which can be well before completed turns true.
        std::optional<CXSecretBytes> key;
        bool failed = false;
        bool completed = false;
    };
    std::shared_ptr<Outcome> unlockWith(const char* password) {
        // Shared with the callbacks, because they can still run after unlockWith has returned.
        auto outcome = std::make_shared<Outcome>();
        bag.insert(unlock->unlock(CXSecretBytes::fromText(password), UnlockSource::test)
                       .subscribe(
                           [this, outcome](const CXSecretBytes& unlocked) {
                               outcome->key = unlocked;
                               validator->handleKeyUnlock(unlocked);
                           },
                           [outcome](rx::Error) { outcome->failed = true; },
                           [outcome] { outcome->completed = true; }));
        return outcome;
    }

    cofferix::DependencySet set;
    std::shared_ptr<cofferix::KeychainService> keychain;
    std::shared_ptr<cofferix::PrivateKeyValidatorService> validator;
    std::shared_ptr<HeldCloudKeys> cloudKeys = std::make_shared<HeldCloudKeys>();
    std::shared_ptr<cofferix::UnlockService> unlock;
    std::shared_ptr<cofferix::LockService> lock;
    std::vector<std::string> calls;
    int lockNotices = 0;
    // Declared after the services, so it is destroyed before them and ends the subscriptions while
    // the validator still exists.
    rx::DisposeBag bag;
    BusyChild busy;
};

TEST_F(LockAndUnlock, LockEndsEveryVolumeAndTheNextUnlockMountsTheFirstLockerAgain) {
    const auto first = unlockWith("right horse");
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return handler->userLockers().size() == 2; }));
    lockerA = handler->userLockers().at(0);
    lockerB = handler->userLockers().at(1);
    ASSERT_TRUE(waitFor(lockerA, LockerState::mounted));
    // An unlock does not depend on the cloud keys: being offline still completes it instead of
    // failing it.
    cloudKeys->answer.onError(std::make_exception_ptr(CommonError::offline()));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return first->completed; }));

    // "b" presented; "a" mounted beside it and held busy by a child working inside it.
    handler->mountLockerAndMarkItAsPresented(b, std::nullopt, cofferix::LockerType::local, 3);
    ASSERT_TRUE(waitFor(lockerB, LockerState::mounted));
    // Presenting "b" asks "a" to unmount softly, which the system may refuse. Waiting until "a"
    // leaves unmounting settles either outcome, and it is mounted again only if it really went.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return lockerA->state() != LockerState::unmounting; }));
    if (lockerA->state() == LockerState::unmounted) {
        lockerA->prepareAndMount(
            key, [] {}, [](const rx::Error&) {});
    }
    ASSERT_TRUE(waitFor(lockerA, LockerState::mounted));
    ASSERT_TRUE(busy.start(lockerA->mountedPath().toStdString()));
    // A volume below the root whose locker the list no longer knows.
    const QUrl c = makeLockerFolder(QStringLiteral("c.locker"), kUuidC);
    // Created past the handler, so the lock cannot find it through the list, only by its volume
    // below the mount root.
    const LockerPtr stray =
        cofferix::Locker::create(c, std::nullopt, cofferix::LockerType::cloud, lockerCollaborators);
    stray->prepareAndMount(
        key, [] {}, [](const rx::Error&) {});
    ASSERT_TRUE(waitFor(stray, LockerState::mounted));
    ASSERT_EQ(volumesBelowScratch().size(), 3u);

    bool locked = false;
    bag.insert(lock->lock().subscribe([&](const rx::Unit&) { locked = true; }));
    // The main loop has not run since the subscription, so the key, the list and the notice must
    // be dealt with inside it; the volumes are awaited afterwards.
    EXPECT_FALSE(keychain->secretKey().has_value());
    EXPECT_TRUE(handler->userLockers().empty());
    EXPECT_EQ(lockNotices, 1);
    // The child still works inside "a", and a busy volume refuses a soft unmount, so this empties
    // in time only if the lock insists.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return volumesBelowScratch().empty(); },
                                                std::chrono::seconds(5)));
    ASSERT_TRUE(waitFor(stray, LockerState::unmounted));
    // The mount point folders have to go as well as the volumes; hidden entries are included, so a
    // leftover dot folder counts.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return QDir(QString::fromStdString(*mountRoot->path()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .isEmpty();
    }));
    EXPECT_TRUE(locked);
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "session"}));

    // A wrong password stores nothing.
    const auto wrong = unlockWith("wrong horse");
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return wrong->failed; }));
    EXPECT_FALSE(keychain->secretKey().has_value());
    EXPECT_TRUE(handler->userLockers().empty());

    const auto again = unlockWith("right horse");
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return handler->userLockers().size() == 2; }));
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker", "b.locker"}));
    // Nothing here asks for a locker: the list picks its first one, "a", although "b" was the
    // presented one before the lock.
    ASSERT_TRUE(handler->currentlyPresentedLocker());
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    EXPECT_EQ(handler->currentlyPresentedLocker()->containerURL(), a);
    EXPECT_TRUE(keychain->secretKey().has_value());
    cloudKeys->answer.onError(std::make_exception_ptr(CommonError::offline()));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return again->completed; }));
    EXPECT_FALSE(again->failed);
}

TEST_F(LockAndUnlock, TheKeyGoesOutWhileTheCloudKeysAreStillAwaited) {
    const auto outcome = unlockWith("right horse");
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return outcome->key.has_value(); }));
    EXPECT_EQ(cloudKeys->asked, 1);
    // The key is already out and stored while the retrieval is unanswered, so a slow network does
    // not hold up the list.
    EXPECT_FALSE(outcome->completed);
    EXPECT_TRUE(keychain->secretKey().has_value());
    cloudKeys->answer.onNext(api::StorageValue{"cloud_keys", "{}"});
    cloudKeys->answer.onCompleted();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return outcome->completed; }));
    EXPECT_FALSE(outcome->failed);
}

}  // namespace
}  // namespace lockerstest
