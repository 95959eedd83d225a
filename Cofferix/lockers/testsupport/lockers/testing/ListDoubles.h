/*
 * Records what a locker list asks of its ports, so a test can count the calls or run a callback
 * later.
 */
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "lockers/ports/CloudLockersSyncStarting.h"
#include "lockers/ports/FirstLockersStarting.h"
#include "lockers/ports/LockerAlertPresenting.h"
#include "lockers/testing/ServingGate.h"

namespace lockerstest {

class RecordingAlerts final : public cofferix::LockerAlertPresenting {
public:
    void showMountFailure(const QString& message) override { failures.push_back(message); }
    // The callback is kept, not run: the test calls remove to act as the user's choice, and a
    // second alert replaces it.
    void showRemovedAccessAlert(std::function<void()> onRemove) override {
        ++removedAccess;
        remove = std::move(onRemove);
    }
    std::vector<QString> failures;
    int removedAccess = 0;
    std::function<void()> remove;
};

class CountingSyncStarts final : public cofferix::CloudLockersSyncStarting {
public:
    void startSyncTimers() override { ++starts; }
    int starts = 0;
};

class CountingFirstLockers final : public cofferix::FirstLockersStarting {
public:
    bool available() const override { return true; }
    // An empty stream completes without a value, so a subscriber sees the creation end at once.
    rx::Observable<rx::Unit> createFirstLockers() override {
        ++starts;
        return rx::Observable<rx::Unit>::empty();
    }
    int starts = 0;
};

}  // namespace lockerstest
