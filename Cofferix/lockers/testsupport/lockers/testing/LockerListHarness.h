#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "common/analytics/TrackableEvent.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/testing/ListDoubles.h"
#include "lockers/testing/RuntimeHarness.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"

namespace lockerstest {

// The user's locker list over the real file system: libcryptfs.so, the build's Mounter, this
// process's mount table, locker folders and a mount root in a scratch folder on the build tree's
// disk (the cloud folder "<scratch>/Cofferix/.cloud"), a real settings file with a signed-in user
// and the real store of the recent lockers.
// The key's serving order and the alerts are doubles. Every mount below the scratch folder is
// detached at the end, also after a failure.
class LockerListTest : public ::testing::Test {
protected:
    using LockerPtr = cofferix::UserLockersHandler::LockerPtr;

    void SetUp() override;
    void TearDown() override;

    // A locker folder "<scratch>/<relative>" with its configuration; its item is in the cache.
    QUrl makeLockerFolder(const QString& relative, const QString& uuid);
    // The handler over the fixture's collaborators; `root` names the mount root below scratch.
    void makeHandler(const QString& root = QStringLiteral("Volumes"));
    // Stores the list under the signed-in user, as an earlier run left it.
    void storeRecents(const std::vector<QUrl>& urls);
    std::vector<QUrl> storedRecents() const;
    void reload() { handler->reload(userId, key); }

    bool waitFor(const LockerPtr& locker, cofferix::LockerState state,
                 std::chrono::milliseconds bound = std::chrono::seconds(20));
    // The names of the listed lockers' folders, in list order.
    std::vector<QString> listedNames() const;
    // Mount points of locker volumes below the scratch folder.
    std::vector<std::string> volumesBelowScratch() const;
    std::size_t logged(const std::string& text) const { return log.count(text); }

    apitest::LogCapture log;
    std::string scratch;
    std::shared_ptr<cofferix::PersistentStorage> settings;
    std::shared_ptr<cofferix::UserRecentLockerUrlsListStorageHandler> recents;
    std::shared_ptr<ServingGate> gate = std::make_shared<ServingGate>();
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<CountingSyncStarts> syncStarts = std::make_shared<CountingSyncStarts>();
    std::shared_ptr<CountingFirstLockers> firstLockers = std::make_shared<CountingFirstLockers>();
    std::shared_ptr<MemoryFolderItems> items = std::make_shared<MemoryFolderItems>();
    std::shared_ptr<mountwatch::MountWatcher> watcher;
    std::shared_ptr<cofferix::MountRoot> mountRoot;
    std::vector<cofferix::TrackableEvent> events;
    // Items whose opening fails with the error, by uuid.
    std::map<std::string, std::exception_ptr> failingItems;
    // The configuration version each item's value names, by uuid; "3.0.0" when not given, none
    // when the text is empty.
    std::map<std::string, std::string> configVersions;
    std::optional<QUrl> defaultLocker;
    int defaultRemovals = 0;
    bool networkUp = true;
    QString userId = QStringLiteral("42");
    CXSecretBytes key;
    // Override the collaborators before makeHandler(): the list's and its lockers'.
    std::function<void(cofferix::UserLockersHandler::Collaborators&)> adjust;
    std::function<void(cofferix::LockerCollaborators&)> adjustLockers;
    std::shared_ptr<cofferix::UserLockersHandler> handler;
    // What the handler's lockers are made with.
    cofferix::LockerCollaborators lockerCollaborators;
};

// Two local lockers, "a.locker" and "b.locker", stored in that order.
class TwoLockersTest : public LockerListTest {
protected:
    void SetUp() override;
    // Makes the handler and unlocks: "a" is presented and mounted.
    void unlockWithAPresented();

    QUrl a;
    QUrl b;
    LockerPtr lockerA;
    LockerPtr lockerB;
};

}  // namespace lockerstest
