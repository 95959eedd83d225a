/*
 * Drives a reload of the user's lockers and checks which are listed, in what order, which one is
 * presented and mounted, and what is stored back. The cases share one path: put folders, stored
 * locations and account items in place, make the handler, unlock the gate with the key, then call
 * reload. The list can be read straight after reload. Mounting, the account's fetched items and
 * the storing back come later, so cases wait for a state or run the main queue before checking
 * those.
 */
#include <QDir>

#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "storage/settings/DefaultsKey.h"

namespace lockerstest {
namespace {

using cofferix::LockerState;
namespace keys = cofferix::defaultsKeys;

class UserLockersReload : public LockerListTest {};

TEST_F(UserLockersReload, ListsStoredLockersInNameOrderAndMountsTheFirst) {
    const QUrl beta = makeLockerFolder(QStringLiteral("beta.locker"), kUuidA);
    const QUrl upper = makeLockerFolder(QStringLiteral("Alpha.locker"), kUuidB);
    const QUrl lower = makeLockerFolder(QStringLiteral("one/alpha.locker"), kUuidC);
    // Stored with beta first, so the expected order cannot simply be the stored one. Two of the
    // names differ only in case, and the URL check further down tells which of them leads: the one
    // spelt Alpha.
    storeRecents({beta, upper, lower});
    makeHandler();
    int listChanges = 0;
    // Dies with the case, before the fixture's handler.
    QObject receiver;
    QObject::connect(handler.get(), &cofferix::UserLockersHandler::userLockersListChanged,
                     &receiver, [&] { ++listChanges; });
    gate->unlock(key);
    reload();

    EXPECT_EQ(listedNames(), (std::vector<QString>{"Alpha.locker", "alpha.locker", "beta.locker"}));
    EXPECT_GE(listChanges, 1);
    ASSERT_TRUE(handler->currentlyPresentedLocker());
    EXPECT_EQ(handler->currentlyPresentedLocker()->containerURL(), upper);
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    // One volume for three listed lockers: only the presented one is mounted by a reload.
    EXPECT_EQ(volumesBelowScratch().size(), 1u);
    EXPECT_EQ(syncStarts->starts, 1);
    // The list is stored back in its order.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return storedRecents().size() == 3; }));
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{upper, lower, beta}));
}

TEST_F(UserLockersReload, KeepsThePresentedLockerMountedAsTheSameObject) {
    const QUrl a = makeLockerFolder(QStringLiteral("a.locker"), kUuidA);
    const QUrl b = makeLockerFolder(QStringLiteral("b.locker"), kUuidB);
    storeRecents({a, b});
    makeHandler();
    gate->unlock(key);
    reload();
    const LockerPtr presented = handler->currentlyPresentedLocker();
    ASSERT_TRUE(presented);
    ASSERT_TRUE(waitFor(presented, LockerState::mounted));

    // Nothing changed on disk or in the stored list since the first reload. The queue is drained
    // afterwards so that a late unmount or replacement would show in the checks.
    reload();
    dispatch::testing::drainMainQueue();
    // Compares pointers, not URLs: a new object for the same folder would fail here even if it
    // were mounted again.
    EXPECT_EQ(handler->currentlyPresentedLocker(), presented);
    EXPECT_EQ(presented->state(), LockerState::mounted);
    ASSERT_EQ(handler->userLockers().size(), 2u);
    EXPECT_EQ(handler->userLockers().front(), presented);
    EXPECT_EQ(handler->userLockers().back()->state(), LockerState::unmounted);
    // One sync start for each of the two reloads, although the list stayed the same.
    EXPECT_EQ(syncStarts->starts, 2);
}

TEST_F(UserLockersReload, SkipsAStoredFolderThatIsNoLockerAndKeepsTheRest) {
    const QUrl a = makeLockerFolder(QStringLiteral("a.locker"), kUuidA);
    const QUrl broken = makeLockerFolder(QStringLiteral("broken.locker"), kUuidB);
    // The folder stays in place and only its configuration is overwritten with text that cannot be
    // parsed, so the failure arises while reading the locker and not from a missing path.
    LockerFolders::writeFile(broken.toLocalFile() + QStringLiteral("/encrypted/_locker.config"),
                             "{ not a configuration");
    const QUrl c = makeLockerFolder(QStringLiteral("c.locker"), kUuidC);
    storeRecents({a, broken, c});
    makeHandler();
    gate->unlock(key);
    reload();

    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker", "c.locker"}));
    // One log line for the one broken folder among three. The stored list then shrinks from three
    // locations to two, so the skipped folder is dropped there as well.
    EXPECT_EQ(logged("Failed to decrypt user recents: "), 1u);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return storedRecents().size() == 2; }));
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, c}));
}

TEST_F(UserLockersReload, TakesEachLockersConfigurationVersionFromItsFolderItem) {
    const QUrl a = makeLockerFolder(QStringLiteral("a.locker"), kUuidA);
    const QUrl b = makeLockerFolder(QStringLiteral("b.locker"), kUuidB);
    const QUrl c = makeLockerFolder(QStringLiteral("c.locker"), kUuidC);
    storeRecents({a, b, c});
    // The three lockers cover three outcomes: a value with a version, a value with an empty one,
    // and an item that throws when it is opened. The maps are keyed by the uuid as a std::string.
    configVersions[kUuidA.toStdString()] = "2.0.0";
    configVersions[kUuidB.toStdString()] = "";
    failingItems[kUuidC.toStdString()] =
        std::make_exception_ptr(cofferix::CommonError::decryptKeyFailed());
    makeHandler();
    // Reloading before the unlock gives a list whose versions can be preset. v1 is none of the
    // expected results, so a v2 or v3 seen later must have been set after this loop, not left over
    // from the listing.
    reload();
    for (const LockerPtr& locker : handler->userLockers()) {
        locker->setConfigVersion(cofferix::ConfigVersion::v1);
    }
    gate->unlock(key);
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(handler->userLockers().size(), 3u);
    EXPECT_EQ(handler->userLockers()[0]->configVersion(), cofferix::ConfigVersion::v2);
    // No version in the value, or a value that does not open: the current one.
    EXPECT_EQ(handler->userLockers()[1]->configVersion(), cofferix::ConfigVersion::v3);
    EXPECT_EQ(handler->userLockers()[2]->configVersion(), cofferix::ConfigVersion::v3);
}

struct EmptyListCase {
    const char* name;
    // Onboarding alone does not decide the outcome: with this true, a locker in the account still
    // leads to the empty-list callback.
    bool showOnboarding;
    // The account's items hold a locker whose folder is not on this machine.
    bool accountHasALocker;
    // The three numbers are the calls expected after one reload. In the rows below, either the
    // first lockers are started, or the callback and one sync start happen, never both.
    int firstLockerStarts;
    int emptyCallbacks;
    int syncStarts;
    // GoogleTest finds this friend by argument lookup and prints the row's name in its messages
    // instead of the raw bytes.
    friend void PrintTo(const EmptyListCase& row, std::ostream* out) { *out << row.name; }
};

class UserLockersReloadEmpty : public UserLockersReload,
                               public ::testing::WithParamInterface<EmptyListCase> {};

TEST_P(UserLockersReloadEmpty, StartsTheFirstLockersOrTellsTheEmptyList) {
    const EmptyListCase& row = GetParam();
    settings->set(keys::showOnboarding, row.showOnboarding);
    // Only an item is made here, with no folder on disk, and it is handed over by the fetch. The
    // list therefore stays empty although the account has a locker.
    if (row.accountHasALocker) {
        api::LockerItem item;
        item.id = kUuidA.toStdString();
        item.type = "folder";
        items->onFetch.push_back(item);
    }
    makeHandler();
    int empties = 0;
    handler->setOnEmptyLockersListAfterReload([&] { ++empties; });
    gate->unlock(key);
    reload();
    // Decided once the account's items have come.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(items->fetches, 1);
    EXPECT_EQ(firstLockers->starts, row.firstLockerStarts);
    EXPECT_EQ(empties, row.emptyCallbacks);
    EXPECT_EQ(syncStarts->starts, row.syncStarts);
    EXPECT_FALSE(handler->currentlyPresentedLocker());
}

INSTANTIATE_TEST_SUITE_P(Rows, UserLockersReloadEmpty,
                         ::testing::Values(EmptyListCase{"onboarding", true, false, 1, 0, 0},
                                           EmptyListCase{"accountWithALocker", true, true, 0, 1, 1},
                                           EmptyListCase{"noOnboarding", false, false, 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The account's cloud lockers in the user's cloud folder belong to the list whatever the stored
// locations say; a folder there without an item of the account does not.
TEST_F(UserLockersReload, ListsTheAccountsCloudLockersTheStoredListMisses) {
    const QUrl a = makeLockerFolder(QStringLiteral("a.locker"), kUuidA);
    const QString cloud = QStringLiteral("Cofferix/.cloud/42/");
    const QUrl known = makeLockerFolder(cloud + kUuidB + QStringLiteral("/Known 1.locker"), kUuidB);
    const QUrl fetched = makeLockerFolder(cloud + kUuidC + QStringLiteral("/Later.locker"), kUuidC);
    // Its item comes with the unlock's fetch.
    items->onFetch.push_back(items->m_items.back());
    items->m_items.pop_back();
    const QString stranger = QStringLiteral("0a7f3c52-1c1e-4b9e-9c52-7f1a2b3c4d09");
    (void)makeLockerFolder(cloud + stranger + QStringLiteral("/Stranger.locker"), stranger);
    // Removes the stranger's item but leaves its folder, which is the folder that must stay
    // unlisted.
    items->m_items.pop_back();
    storeRecents({a});
    makeHandler();
    gate->unlock(key);
    reload();
    // Read before the queue runs: the known cloud locker is already there, while Later.locker
    // appears only after the drain below has delivered the fetched item.
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker", "Known 1.locker"}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(listedNames(), (std::vector<QString>{"a.locker", "Known 1.locker", "Later.locker"}));
    for (const LockerPtr& locker : handler->userLockers()) {
        // Both sides are booleans, so this holds in two directions: a is not a cloud locker, and
        // each other listed locker is.
        EXPECT_EQ(locker->type() == cofferix::LockerType::cloud, locker->containerURL() != a)
            << locker->containerURL().toString().toStdString();
    }
    EXPECT_EQ(handler->userLockers()[1]->uuid(), kUuidB);
    ASSERT_TRUE(waitFor(handler->currentlyPresentedLocker(), LockerState::mounted));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(storedRecents(), (std::vector<QUrl>{a, known, fetched}));
}

}  // namespace
}  // namespace lockerstest
