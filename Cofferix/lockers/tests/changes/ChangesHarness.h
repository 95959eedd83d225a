#pragma once

#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "lockers/changes/LockerChangeServices.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "lockers/testing/LockerListHarness.h"
#include "shell/InactivityServiceProtocol.h"
#include "storage/keychain/KeychainStringStore.h"

namespace lockerstest {

// The sync requests a change asked for, in order.
class RecordingSyncRequests final : public cofferix::LocalChangeSyncRequesting {
public:
    void syncLockerAfterLocalChange(const QString& lockerUuid, const QUrl& url) override {
        requests.emplace_back(lockerUuid, url);
    }
    std::vector<std::pair<QString, QUrl>> requests;
};

// Only the activity flag; the countdown is not this area's.
class FlagInactivity final : public cofferix::InactivityServiceProtocol {
public:
    std::atomic<bool>& inputOutputOperationPerformed() override { return flag; }
    void startAutolockTimer() override {}
    void restartAutolockTimer() override {}
    void clearAutolockTimer() override {}
    void setAppLockingDelegate(cofferix::AppLockingProcessDelegate*) override {}
    std::atomic<bool> flag{false};
};

// The real locker list whose lockers watch their folders and volumes, with the change services
// over the session's Secret Service for "default_locker_url" and recorded sync requests.
class LockerChangesTest : public LockerListTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The handler with the change services attached, unlocked with no stored lockers.
    void makeWatchingHandler();
    // Presents and mounts the locker of `folder`.
    LockerPtr present(const QUrl& folder, const QString& uuid, cofferix::LockerType type);
    // "<scratch>/Taxes.locker" (uuid A) in `folder`, presented and mounted in `locker` by a
    // watching handler.
    void presentTaxes();
    std::optional<QUrl> storedDefault() { return keychain->defaultLockerURL(); }

    std::shared_ptr<cofferix::KeychainStringStore> keychain;
    std::shared_ptr<RecordingSyncRequests> syncs = std::make_shared<RecordingSyncRequests>();
    std::shared_ptr<FlagInactivity> inactivity = std::make_shared<FlagInactivity>();
    std::shared_ptr<cofferix::LockerChangeServices> changes;
    QUrl folder;
    LockerPtr locker;
};

}  // namespace lockerstest
