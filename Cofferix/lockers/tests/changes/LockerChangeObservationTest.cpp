/*
 * Checks what a mounted locker does when files in its volume change: whom it tells, whether it
 * marks user activity and when it asks for a sync. Files are really written and their events
 * arrive through the main loop, while the sync delay runs on a fake clock that the tests advance
 * by hand. Each test mounts a locker first, then waits for an event to be told or witnessed before
 * it moves the clock or checks that nothing happened.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <fstream>

#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "fswatch/TreeWatch.h"
#include "lockers/tests/changes/ChangesHarness.h"
#include "lockers/testing/Uuids.h"

namespace lockerstest {
namespace {

using cofferix::LockerState;
using cofferix::LockerSyncStateHandler;
using cofferix::LockerType;
using namespace std::chrono_literals;

class LockerChangeObservation : public LockerChangesTest {
protected:
    // A mounted locker whose file-list calls are recorded, with the fake clock from then on.
    void mountLocker(LockerType type) {
        const QUrl folder = makeLockerFolder(QStringLiteral("Notes.locker"), kUuidA);
        makeWatchingHandler();
        locker = present(folder, kUuidA, type);
        ASSERT_TRUE(locker);
        locker->onFilesChanged = [this](const std::optional<std::vector<QUrl>>& urls) {
            if (urls) {
                for (const QUrl& url : *urls) {
                    told.push_back(url.toLocalFile());
                }
            } else {
                // A call without a list is kept as an empty path, so it is recorded but matches no
                // file.
                told.push_back(QString());
            }
        };
        volume = locker->mountedPath();
        // A second, independent watch of the same volume. It lets a test prove that a change did
        // arrive before it claims that the locker kept quiet about it.
        witness = std::make_unique<fswatch::TreeWatch>(QFile::encodeName(volume));
        // The fake clock starts only after mounting, so the waits above are not held up by a clock
        // that nobody advances.
        clock.emplace();
        clockScope.emplace(*clock);
        // Cleared last, so that activity noted while mounting is not taken for the effect of a
        // test's own change.
        inactivity->flag = false;
    }
    void TearDown() override {
        // The scope refers to the clock and must go first; the witness is dropped before the base
        // class takes the fixture down.
        clockScope.reset();
        witness.reset();
        LockerChangesTest::TearDown();
    }

    QString inVolume(const QString& relative) const { return volume + u'/' + relative; }
    void save(const QString& relative, const char* text = "draft") {
        std::ofstream(inVolume(relative).toStdString()) << text;
    }
    bool told_(const QString& path) const { return std::ranges::count(told, path) > 0; }
    bool waitUntilTold(const QString& path) {
        return dispatch::testing::runMainUntil([&] { return told_(path); });
    }
    // Until the test's own watch of the volume saw `path`, and one turn more for the locker's.
    bool waitUntilWitnessed(const QString& path) {
        // The spy sees only signals sent after this line. A change written just before still
        // counts, because its event is delivered when the main loop runs below.
        QSignalSpy seen(witness.get(), &fswatch::TreeWatch::changed);
        const QByteArray bytes = QFile::encodeName(path);
        const bool arrived = dispatch::testing::runMainUntil([&] {
            for (const QList<QVariant>& call : seen) {
                if (call.at(0).toByteArray() == bytes) {
                    return true;
                }
            }
            return false;
        });
        QCoreApplication::processEvents();
        dispatch::testing::drainMainQueue();
        return arrived;
    }

    LockerPtr locker;
    QString volume;
    std::vector<QString> told;
    std::unique_ptr<fswatch::TreeWatch> witness;
    std::optional<dispatch::testing::FakeClock> clock;
    std::optional<dispatch::testing::MainClockScope> clockScope;
};

TEST_F(LockerChangeObservation, ThreeSavesOfACloudLockerGiveOneRequestFiveSecondsAfterTheLast) {
    mountLocker(LockerType::cloud);
    for (int round = 0; round < 3; ++round) {
        const QString name = QStringLiteral("draft-%1.txt").arg(round);
        save(name);
        ASSERT_TRUE(waitUntilTold(inVolume(name)));
        // The saves fall at 0, 2 and 4 seconds and the loop ends at 6. A timer that the later
        // saves did not restart would have fired at 5.
        clock->advance(2s);
    }
    EXPECT_TRUE(syncs->requests.empty());
    // Now 4.9 seconds after the last save; the next step of 200 ms makes it 5.1 and crosses the
    // five-second limit.
    clock->advance(2900ms);
    EXPECT_TRUE(syncs->requests.empty());
    clock->advance(200ms);
    ASSERT_EQ(syncs->requests.size(), 1u);
    EXPECT_EQ(syncs->requests.front().first, kUuidA);
    // The single request carries the URL of the last change, not of the first.
    EXPECT_EQ(syncs->requests.front().second.toLocalFile(), inVolume("draft-2.txt"));
    EXPECT_TRUE(inactivity->flag);
    // The request is made once and does not repeat without a new change.
    clock->advance(30s);
    EXPECT_EQ(syncs->requests.size(), 1u);
}

TEST_F(LockerChangeObservation, TheSyncsOwnFilesHiddenFilesTheVolumeItselfAndChangesWhileSyncing) {
    mountLocker(LockerType::cloud);
    // The sync's journal, deep in its folder: never told, no timer.
    ASSERT_TRUE(QDir().mkpath(inVolume(".cxsync/journals")));
    // The new folder's event must have been handled before files are written deeper inside it.
    ASSERT_TRUE(waitUntilWitnessed(inVolume(".cxsync")));
    save(".cxsync/journals/x.db-wal");
    // Truncating the file adds a change of another kind to the one from writing it.
    QFile(inVolume(".cxsync/journals/x.db-wal")).resize(0);
    EXPECT_FALSE(told_(inVolume(".cxsync")));
    // The desktop's hidden file: told to the browser, no timer.
    save(".DS_Store");
    ASSERT_TRUE(waitUntilTold(inVolume(".DS_Store")));
    // The volume itself: told, no timer.
    locker->handleSubitemChange(QUrl::fromLocalFile(volume));
    EXPECT_TRUE(told_(volume));
    // Anything while the locker syncs: not even told.
    locker->syncStateHandler().updateSyncState(cofferix::SyncStateEvent::syncStarted,
                                               locker->type(), locker->configVersion());
    save("during-sync.txt");
    // The witness shows that the event came in, so the silence checked next is the locker's
    // decision and not a late delivery.
    ASSERT_TRUE(waitUntilWitnessed(inVolume("during-sync.txt")));
    EXPECT_FALSE(told_(inVolume("during-sync.txt")));
    locker->syncStateHandler().updateSyncState(cofferix::SyncStateEvent::syncFinished,
                                               locker->type(), locker->configVersion());
    for (const QString& path : told) {
        EXPECT_FALSE(path.contains(QStringLiteral("/.cxsync"))) << path.toStdString();
    }
    // Twice the sync delay, so a timer started by any step above would have fired by now.
    clock->advance(10s);
    EXPECT_TRUE(syncs->requests.empty());
    EXPECT_FALSE(inactivity->flag);
}

TEST_F(LockerChangeObservation, ALocalLockersChangeTellsTheBrowserAndTheInactivityLockOnly) {
    mountLocker(LockerType::local);
    save("letter.txt");
    ASSERT_TRUE(waitUntilTold(inVolume("letter.txt")));
    EXPECT_TRUE(inactivity->flag);
    // The volume itself is no user activity.
    inactivity->flag = false;
    // Called directly because no file event is needed; with the flag just cleared, only this call
    // could set it again.
    locker->handleSubitemChange(QUrl::fromLocalFile(volume));
    EXPECT_FALSE(inactivity->flag);
    clock->advance(10s);
    EXPECT_TRUE(syncs->requests.empty());
}

}  // namespace
}  // namespace lockerstest
