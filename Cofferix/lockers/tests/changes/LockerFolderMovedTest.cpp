/*
 * Moves or removes the folder of a mounted locker directly in the file system and checks how the
 * list's handler follows. No test tells the handler about the change; it has to notice by itself
 * while the main loop runs. A rename leads to a new locker object at the new path, whereas a
 * removal or a move into the trash takes the locker off the list. The stored default has to follow
 * the rename and be forgotten in the other two cases.
 */
#include <unistd.h>

#include <QDir>
#include <filesystem>

#include "dispatch/testing/MainLoop.h"
#include "lockers/tests/changes/ChangesHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::Locker;
using cofferix::LockerState;
using cofferix::LockerType;
namespace fs = std::filesystem;

// Every state a locker reaches, in order, also after the list has let go of it.
class StateLog final : public cofferix::LockerStateListener {
public:
    // Stores the address together with the state, since the old and the new locker have the same
    // uuid and could not be told apart by it.
    void stateChanged(Locker& locker) override { states.emplace_back(&locker, locker.state()); }
    std::vector<std::pair<const Locker*, LockerState>> states;
};

// A presented, mounted local locker "Taxes.locker" that is also the stored default.
class LockerFolderMoved : public LockerChangesTest {
protected:
    void SetUp() override {
        LockerChangesTest::SetUp();
        if (scratch.empty()) {
            return;
        }
        // Stored before the locker is presented, so that it is already the default when the
        // handler takes it up.
        keychain->saveString(
            cofferix::KeychainValueKey::defaultLockerURL,
            QUrl::fromLocalFile(QString::fromStdString(scratch) + QStringLiteral("/Taxes.locker"))
                .toString(QUrl::FullyEncoded));
        presentTaxes();
        old = locker;
        ASSERT_TRUE(old);
        // The handler's signal covers the lockers that come later, while the old one reports
        // through its own listener, even once it is off the list. Skipping it here keeps its
        // states from being logged twice.
        QObject::connect(handler.get(), &cofferix::UserLockersHandler::lockerStateChanged,
                         [this](Locker* changed) {
                             if (changed != old.get()) {
                                 stateLog->stateChanged(*changed);
                             }
                         });
        // Noted while the volume is up, for the later check that it is no longer among the mounted
        // ones.
        oldVolume = old->mountedPath().toStdString();
        old->addStateListener(stateLog);
    }

    // The first index at which `locker` reached `state`; -1 when it never did.
    long firstIndex(const Locker* locker, LockerState state) const {
        const auto& states = stateLog->states;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].first == locker && states[i].second == state) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }

    // Holding the old locker also keeps its address from being given to the new one, which
    // firstIndex relies on.
    LockerPtr old;
    std::string oldVolume;
    std::shared_ptr<StateLog> stateLog = std::make_shared<StateLog>();
};

TEST_F(LockerFolderMoved, ARenameOutsideMountsTheLockerAtTheNewPathOnceTheOldVolumeHasGone) {
    const QUrl renamed =
        QUrl::fromLocalFile(QString::fromStdString(scratch) + QStringLiteral("/Taxes 2024.locker"));
    fs::rename(folder.toLocalFile().toStdString(), renamed.toLocalFile().toStdString());
    // Excluding `old` matters: it is presented and mounted at the start, so the wait would
    // otherwise end before anything had happened.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        const LockerPtr& presented = handler->currentlyPresentedLocker();
        return presented && presented != old && presented->state() == LockerState::mounted;
    }));
    const LockerPtr now = handler->currentlyPresentedLocker();
    EXPECT_EQ(now->containerURL().toLocalFile(), renamed.toLocalFile());
    EXPECT_EQ(now->uuid(), kUuidA);
    EXPECT_EQ(listedNames(), std::vector<QString>{QStringLiteral("Taxes 2024.locker")});
    // The new volume came up only after the old one was down.
    const long oldDown = firstIndex(old.get(), LockerState::unmounted);
    const long newUp = firstIndex(now.get(), LockerState::mounting);
    // firstIndex gives -1 for a state never reached, and -1 would pass as lower than any index.
    // Both are therefore checked before they are compared.
    ASSERT_GE(oldDown, 0);
    ASSERT_GE(newUp, 0);
    EXPECT_LT(oldDown, newUp);
    const auto volumes = volumesBelowScratch();
    EXPECT_EQ(volumes.size(), 1u);
    EXPECT_EQ(std::ranges::count(volumes, oldVolume), 0);
    ASSERT_TRUE(storedDefault());
    EXPECT_EQ(storedDefault()->toLocalFile(), renamed.toLocalFile());
}

TEST_F(LockerFolderMoved, AMoveIntoTheTrashIsADeletion) {
    // The per-user trash folder at the top of a volume, for example .Trash-1000/files for user id
    // 1000. The locker's folder still exists there, so its mere existence must not keep it in the
    // list.
    const std::string trash = scratch + "/.Trash-" + std::to_string(::getuid()) + "/files";
    fs::create_directories(trash);
    fs::rename(folder.toLocalFile().toStdString(), trash + "/Taxes.locker");
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return handler->userLockers().empty(); }));
    // The list may be empty before the unmount has finished, so the old locker's state is waited
    // for separately.
    ASSERT_TRUE(waitFor(old, LockerState::unmounted));
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(storedDefault());
    EXPECT_TRUE(volumesBelowScratch().empty());
    EXPECT_FALSE(handler->currentlyPresentedLocker());
}

TEST_F(LockerFolderMoved, ARemovedFolderLeavesTheListAndTheDefaultIsForgotten) {
    fs::remove_all(folder.toLocalFile().toStdString());
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return handler->userLockers().empty(); }));
    ASSERT_TRUE(waitFor(old, LockerState::unmounted));
    EXPECT_FALSE(storedDefault());
}

}  // namespace
}  // namespace lockerstest
