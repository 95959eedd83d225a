/*
 * Checks how updateCloudLockers brings the handler's list in line with the cloud lockers it is
 * given. A locker already listed is kept as the same object, and one no longer given is unmounted
 * and removed, after which another locker is presented. Each call passes the whole set of cloud
 * lockers, so an empty set drops them all, while the locker from the stored list stays.
 */
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::LockerInfo;
using cofferix::LockerState;
using cofferix::LockerType;

class UserLockersUpdateCloud : public LockerListTest {};

TEST_F(UserLockersUpdateCloud, ReusesTheLockerOfTheSameUuidInUpperCaseAtTheSameFolder) {
    const QUrl cloud = makeLockerFolder(QStringLiteral("cloud/one/Cloud.locker"), kUuidA);
    makeHandler();
    handler->updateCloudLockers({LockerInfo{cloud, kUuidA}});
    ASSERT_EQ(handler->userLockers().size(), 1u);
    const LockerPtr first = handler->userLockers().front();
    EXPECT_EQ(first->type(), LockerType::cloud);

    // The same folder spelt through a "." component, the uuid in upper case.
    const QUrl spelt = QUrl::fromLocalFile(QString::fromStdString(scratch) +
                                           QStringLiteral("/cloud/./one/Cloud.locker"));
    handler->updateCloudLockers({LockerInfo{spelt, kUuidA.toUpper()}});
    ASSERT_EQ(handler->userLockers().size(), 1u);
    // Pointer equality shows that neither the other spelling of the path nor the upper-case uuid
    // led to a second object.
    EXPECT_EQ(handler->userLockers().front(), first);
}

TEST_F(UserLockersUpdateCloud, UnmountsADroppedMountedCloudLockerAndPresentsAnother) {
    const QUrl local = makeLockerFolder(QStringLiteral("b.locker"), kUuidB);
    const QUrl cloud = makeLockerFolder(QStringLiteral("cloud/a.locker"), kUuidA);
    storeRecents({local});
    makeHandler();
    gate->unlock(key);
    reload();
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    handler->updateCloudLockers({LockerInfo{cloud, kUuidA}});
    ASSERT_EQ(handler->userLockers().size(), 2u);
    // The names sort a.locker before b.locker, so the cloud locker is at the front. The shared
    // pointer keeps it alive, so its state can still be read once the list has dropped it.
    const LockerPtr cloudLocker = handler->userLockers().front();
    handler->mountLockerAndMarkItAsPresented(cloud, std::nullopt, LockerType::cloud, 3);
    ASSERT_TRUE(waitFor(cloudLocker, LockerState::mounted));
    // Waits until the local locker's volume is gone, so the later count of one starts from the
    // cloud locker's volume alone.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return volumesBelowScratch().size() == 1; }));

    int presentedChanges = 0;
    // Dies with the case, before the fixture's handler.
    QObject receiver;
    // Connected only after the cloud locker is mounted, so the signals counted come from the drop
    // and not from the setup.
    QObject::connect(handler.get(), &cofferix::UserLockersHandler::currentlyPresentedLockerChanged,
                     &receiver, [&] { ++presentedChanges; });
    handler->updateCloudLockers({});
    EXPECT_EQ(listedNames(), (std::vector<QString>{"b.locker"}));
    ASSERT_TRUE(waitFor(cloudLocker, LockerState::unmounted, std::chrono::seconds(6)));
    ASSERT_TRUE(handler->currentlyPresentedLocker());
    EXPECT_EQ(handler->currentlyPresentedLocker()->containerURL(), local);
    EXPECT_GE(presentedChanges, 2);
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    // One volume again: the cloud locker's is gone and the local one's is back.
    EXPECT_EQ(volumesBelowScratch().size(), 1u);
    EXPECT_TRUE(alerts->failures.empty());
}

}  // namespace
}  // namespace lockerstest
