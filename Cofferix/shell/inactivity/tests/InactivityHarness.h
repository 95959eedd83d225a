#pragma once

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/inactivity/AppLockingProcessDelegate.h"
#include "shell/inactivity/InactivityService.h"
#include "shell/inactivity/SessionEvents.h"
#include "shell/inactivity/SyncActivity.h"
#include "storage/settings/PersistentStorage.h"

namespace inactivitytest {

// Session events the test emits by hand; the sleep delay is a flag.
class FakeSessionEvents final : public cofferix::SessionEvents {
    Q_OBJECT
public:
    void startListening() override {}
    void holdSleepDelay() override { held = true; }
    void releaseSleepDelay() override { held = false; }
    bool holdsSleepDelay() const override { return held; }
    bool held = false;
};

class FakeSyncActivity final : public cofferix::SyncActivity {
    Q_OBJECT
public:
    bool anySyncing() const override { return syncing; }
    void setSyncing(bool value) {
        syncing = value;
        if (!value) {
            emit syncingStopped();
        }
    }
    std::atomic<bool> syncing{false};
};

// Counts the locks and keeps their completions, which the test runs when it wants.
class RecordingLocker final : public cofferix::AppLockingProcessDelegate {
public:
    void lockApplication(LockFinished finished) override {
        ++locks;
        pending.push_back(std::move(finished));
    }
    void finishLocks() {
        for (auto& finished : pending) {
            if (finished) {
                finished();
            }
        }
        pending.clear();
    }
    int locks = 0;
    std::vector<LockFinished> pending;
};

// The main queue on a fake clock, settings over a folder of their own, and the doubles.
struct Harness {
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope{clock};
    QTemporaryDir folder;
    std::shared_ptr<cofferix::PersistentStorage> settings;
    std::shared_ptr<FakeSessionEvents> events = std::make_shared<FakeSessionEvents>();
    std::shared_ptr<FakeSyncActivity> sync = std::make_shared<FakeSyncActivity>();
    RecordingLocker locker;
    bool signedIn = true;

    Harness();
    std::unique_ptr<cofferix::InactivityService> makeService(
        std::shared_ptr<cofferix::SessionEvents> sessionEvents = nullptr);
    void advance(double seconds);
};

}  // namespace inactivitytest
