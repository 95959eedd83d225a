#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "lockers/ports/CloudLockersSyncStarting.h"
#include "lockers/ports/FirstLockersStarting.h"
#include "lockers/ports/LockerAlertPresenting.h"
#include "storage/user/SecretKeyGate.h"

namespace lockerstest {

// The secret key's source as the unlock serves it: held requests are answered at unlock, in the
// order they came, each on its own queue; lock() forgets the key.
class ServingGate final : public cofferix::SecretKeyGate {
public:
    void requestSecretKey(dispatch::Queue& queue, Completion completion) override;
    // Holds the key and posts every waiting request, as the validator does before it reloads.
    void unlock(const CXSecretBytes& key);
    void lock() { m_key.reset(); }
    std::size_t waiting() const { return m_waiting.size(); }
    bool holdsKey() const { return m_key.has_value(); }
    // Every request so far, served or waiting.
    int requests = 0;

private:
    std::optional<CXSecretBytes> m_key;
    std::vector<std::pair<dispatch::Queue*, Completion>> m_waiting;
};

class RecordingAlerts final : public cofferix::LockerAlertPresenting {
public:
    void showMountFailure(const QString& message) override { failures.push_back(message); }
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
    rx::Observable<rx::Unit> createFirstLockers() override {
        ++starts;
        return rx::Observable<rx::Unit>::empty();
    }
    int starts = 0;
};

}  // namespace lockerstest
