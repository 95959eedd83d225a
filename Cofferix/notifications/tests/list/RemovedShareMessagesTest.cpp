// The removed-share messages over the real locker list: two locker folders, libcryptfs.so and
// real mounts, the settings file of the list's fixture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "account/user/UserState.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "storage/keychain/KeychainStringStore.h"
#include "unlock/testing/UnlockDoubles.h"

using namespace cofferix;

namespace {

using Messages = std::vector<NotificationCenterMessage>;
// A message as the cases compare it: the item and the locker's folder name.
using Named = std::pair<std::string, std::optional<std::string>>;

// The service gets this as its clock, so a message's date can be compared exactly.
const QDateTime kNow(QDate(2021, 5, 4), QTime(10, 0, 0), Qt::UTC);
// No locker of the fixture has this id, so messages about it have no name to show.
const std::string kUnlisted = "f0000000-0000-4000-8000-00000000000f";

// Runs the removed-share service over the locker list's fixture. The inherited members are made
// public because the table's steps are lambdas outside the class and reach them through a
// reference.
class RemovedShares : public lockerstest::TwoLockersTest {
public:
    // What the table's steps use.
    using TwoLockersTest::a;
    using TwoLockersTest::b;
    using TwoLockersTest::handler;
    using TwoLockersTest::log;

    void SetUp() override {
        TwoLockersTest::SetUp();
        // The base set-up can end without a scratch folder. `service` then stays null, so each
        // test must check `scratch` and skip before it touches the service.
        if (scratch.empty()) {
            return;
        }
        unlockWithAPresented();
        // With the key stored a rebuild delivers during the subscribe call, which `rebuild`
        // depends on.
        keychain->saveSecretKey(key);
        service = NotificationRemovedShareService::create(
            {.userStateService = userState,
             .userLockerHandler = handler,
             .keychainService = keychain,
             .track = [this](const TrackableEvent& event) { tracked.push_back(event.action); },
             .now = [] { return kNow; },
             .logger = &log.logger()});
    }

    // One rebuild's list, delivered at once while the key is stored.
    std::optional<Messages> rebuild(EventType type, const std::string& lockerId) {
        // Stays empty if nothing was delivered, which differs from a delivered empty list. The
        // subscription writes to this local, so it is disposed before the method returns; a later
        // delivery would be missed.
        std::optional<Messages> delivered;
        service
            ->removedShareMessages(
                ShareMessage{.lockerID = lockerId, .type = type, .sharerEmail = "b@example.com"})
            .subscribe([&](const Messages& list) { delivered = list; })
            .dispose();
        return delivered;
    }
    void removed(const std::string& lockerId) { rebuild(EventType::itemShareRemove, lockerId); }
    void created(const std::string& lockerId) { rebuild(EventType::itemShareCreate, lockerId); }
    // The message is built from the id alone, as the acknowledgement finds its locker by that.
    void ok(const std::string& lockerId) {
        NotificationCenterMessage message;
        message.itemUUID = lockerId;
        service->acknowledgeRemovedShare(message);
    }
    // Asks the service for its current list instead of using the last delivery, so changes made by
    // an OK, a sign-out or the locker list show up too.
    std::vector<Named> held() const {
        std::vector<Named> named;
        for (const auto& message : service->removedSharedLockerMessages()) {
            named.emplace_back(message.itemUUID, message.lockerName);
        }
        return named;
    }

    std::shared_ptr<unlocktest::MemoryKeychain> keychain =
        std::make_shared<unlocktest::MemoryKeychain>();
    // Shared with the service, so a test can set off its sign-out listeners and its unlock notice
    // directly.
    std::shared_ptr<UserState> userState = std::make_shared<UserState>(
        nullptr, nullptr, nullptr, KeychainStringStore::shared(), log.logger());
    std::shared_ptr<NotificationRemovedShareService> service;
    // Filled by the `track` callback in the order the actions are recorded.
    std::vector<EventAction> tracked;
};

// One row of the table: `act` runs against a fresh fixture, then the service's messages and the
// tracked actions must equal `held` and `tracked`, order included.
struct RemovedShareCase {
    // Also becomes the end of the gtest name, so it must be unique and made of letters, digits and
    // underscores only.
    std::string name;
    std::function<void(RemovedShares&)> act;
    std::vector<Named> held;
    std::vector<EventAction> tracked;
    // Whether locker "b"'s folder is still there at the end.
    bool folderOfBKept = true;

    // gtest finds this by argument lookup and prints the row's name instead of its raw bytes.
    friend void PrintTo(const RemovedShareCase& row, std::ostream* out) { *out << row.name; }
};

class RemovedShareMessages : public RemovedShares,
                             public ::testing::WithParamInterface<RemovedShareCase> {};

TEST_P(RemovedShareMessages, FollowTheShareEventsTheListAndTheUsersOk) {
    if (scratch.empty()) {
        GTEST_SKIP() << "no scratch folder";
    }
    // A file that exists only in the local folder stands for work not yet synced. Its presence at
    // the end shows that the folder's contents were left alone.
    QFile unsynced(b.toLocalFile() + "/unsynced-change");
    ASSERT_TRUE(unsynced.open(QIODevice::WriteOnly));
    unsynced.close();
    GetParam().act(*this);
    EXPECT_EQ(held(), GetParam().held);
    EXPECT_EQ(tracked, GetParam().tracked);
    if (GetParam().folderOfBKept) {
        EXPECT_TRUE(QFileInfo::exists(unsynced.fileName()));
    } else {
        // The folder may still be there when the OK returns, so the test runs the main loop until
        // it has gone.
        EXPECT_TRUE(
            dispatch::testing::runMainUntil([&] { return !QFileInfo::exists(b.toLocalFile()); }));
    }
}

const std::string kB = lockerstest::kUuidB.toStdString();
const std::string kA = lockerstest::kUuidA.toStdString();

INSTANTIATE_TEST_SUITE_P(
    Table, RemovedShareMessages,
    ::testing::Values(
        RemovedShareCase{"TwoRemovesOfOneLockerGiveOneMessage",
                         [](RemovedShares& t) {
                             t.removed(kB);
                             // The second event for the same locker must not add a second entry.
                             t.removed(kB);
                         },
                         {{kB, "b"}},
                         {}},
        RemovedShareCase{"AnUnlistedLockersMessageIsUnnamedAndSurvivesListChanges",
                         [](RemovedShares& t) {
                             t.removed(kUnlisted);
                             // Takes away one of the two lockers, so the list changes without
                             // becoming empty.
                             t.handler->removeLocker(t.a);
                         },
                         {{kUnlisted, std::nullopt}},
                         {}},
        RemovedShareCase{"AnUnnamedMessageGoesOnOk",
                         [](RemovedShares& t) {
                             t.removed(kUnlisted);
                             // The OK always clears the message, but there is no locker to take
                             // out, so the failure is what gets tracked.
                             t.ok(kUnlisted);
                         },
                         {},
                         {EventAction::removeFromSideBarFail}},
        RemovedShareCase{"AnUnnamedMessageGoesOnANewShare",
                         [](RemovedShares& t) {
                             t.removed(kUnlisted);
                             t.created(kUnlisted);
                         },
                         {},
                         {}},
        RemovedShareCase{"ANewShareDropsTheMessage",
                         [](RemovedShares& t) {
                             t.removed(kB);
                             t.created(kB);
                         },
                         {},
                         {}},
        RemovedShareCase{"OkOnALockerTheServiceRemovedDeletesItsFolder",
                         [](RemovedShares& t) {
                             // This mark is the account service's confirmation, and it must be
                             // there before the OK. With it the OK deletes the folder, unsynced
                             // file included; the next row leaves it out and the folder stays.
                             t.handler->markLockerAccessRemoved(lockerstest::kUuidB);
                             t.removed(kB);
                             t.ok(kB);
                         },
                         {},
                         {EventAction::removeFromSideBarSuccess},
                         false},
        RemovedShareCase{"OkOnALockerTheServiceDidNotRemoveKeepsItsFolder",
                         [](RemovedShares& t) {
                             t.removed(kB);
                             t.ok(kB);
                             // An event alone is not enough to delete local data: the message
                             // goes, a line is logged and both lockers stay in the list.
                             EXPECT_EQ(t.log.count("Removed share not confirmed by the account "
                                                   "service: " +
                                                   kB),
                                       1u);
                             EXPECT_EQ(t.handler->userLockers().size(), 2u);
                         },
                         {},
                         {EventAction::removeFromSideBarFail}},
        RemovedShareCase{"OkOnAnUnlistedLockerRecordsTheFailure",
                         [](RemovedShares& t) { t.ok(kUnlisted); },
                         {},
                         {EventAction::removeFromSideBarFail}},
        RemovedShareCase{"AnEmptyLockerListDropsTheNamedMessages",
                         [](RemovedShares& t) {
                             t.removed(kA);
                             t.removed(kUnlisted);
                             // Both lockers go, which empties the list. The message for kA had a
                             // name from that list and is dropped, while the unnamed one never
                             // depended on it and stays.
                             t.handler->removeLocker(t.a);
                             t.handler->removeLocker(t.b);
                         },
                         {{kUnlisted, std::nullopt}},
                         {}},
        RemovedShareCase{"ARemoveWithoutSharerAddsNothing",
                         [](RemovedShares& t) {
                             // The first event lacks the sharer and the second lacks the locker
                             // id; either gap is enough to add no message. Both are subscribed, so
                             // the empty result does not come from a stream nobody listened to.
                             t.service
                                 ->removedShareMessages(ShareMessage{
                                     .lockerID = kB, .type = EventType::itemShareRemove})
                                 .subscribe();
                             t.service
                                 ->removedShareMessages(
                                     ShareMessage{.type = EventType::itemShareRemove,
                                                  .sharerEmail = "b@example.com"})
                                 .subscribe();
                         },
                         {},
                         {}},
        RemovedShareCase{"TheSignOutEmptiesTheList",
                         [](RemovedShares& t) {
                             t.removed(kB);
                             t.removed(kUnlisted);
                             // Calls the registered listeners directly in place of a full
                             // sign-out. Named and unnamed messages must both go.
                             for (const auto& listener : t.userState->userLogoutListeners) {
                                 listener();
                             }
                         },
                         {},
                         {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RemovedShares, ARebuildWithoutTheKeyDeliversAfterTheUnlockWithItsMessage) {
    if (scratch.empty()) {
        GTEST_SKIP() << "no scratch folder";
    }
    // SetUp stored the key, so it is taken away again to make the rebuild wait.
    keychain->removeSecretKey();
    std::vector<Messages> delivered;
    // Kept open, unlike in `rebuild`, because the delivery comes only after the unlock.
    const rx::Disposable subscription =
        service
            ->removedShareMessages(ShareMessage{
                .lockerID = kB, .type = EventType::itemShareRemove, .sharerEmail = "b@x.com"})
            .subscribe([&](const Messages& list) { delivered.push_back(list); });
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(held().empty());
    // The key has to be stored before the notice, since the waiting rebuild needs it when the
    // notice arrives.
    keychain->saveSecretKey(key);
    userState->notifyUnlockLockerAction();
    // Exactly one delivery: the waiting request is answered once, with the message from its own
    // event.
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered.front().size(), 1u);
    EXPECT_EQ(delivered.front().front().lockerName, "b");
    EXPECT_EQ(delivered.front().front().sharerEmail, "b@x.com");
    EXPECT_EQ(delivered.front().front().updatedAtDate, kNow);
    EXPECT_EQ(delivered.front().front().shareStatus,
              NotificationCenterMessageType::sharedLockerRemoved);
    subscription.dispose();
}

}  // namespace
