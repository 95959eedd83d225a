#pragma once

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <memory>

#include "shell/InactivityServiceProtocol.h"
#include "shell/inactivity/SignedIn.h"

namespace dispatch {
class Timer;
}

namespace cofferix {

class PersistentStorage;
class SessionEvents;
class SyncActivity;

// The autolock countdown: locks through its delegate after `autolockTime` seconds without
// activity, or at once before the machine sleeps. Activity (window input, file reads) sets the
// flag; a check every 10 seconds turns a set flag into a restart of the countdown. A countdown
// that ends while a locker syncs waits until no locker syncs and then locks. While a user is
// signed in it holds the session's sleep delay, so the lockers are unmounted before the machine
// sleeps. Timers run on the main queue; every member but the flag is for the GUI thread.
class InactivityService final : public InactivityServiceProtocol {
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> settings;
        SignedInCheck signedIn;
        std::shared_ptr<SessionEvents> sessionEvents;
        std::shared_ptr<SyncActivity> syncActivity;
    };

    static constexpr std::chrono::seconds checkReadWriteTimeInterval{10};
    static constexpr double defaultInactivityTimeInterval = 900;
    // The preferences' range. A stored time outside it (a damaged or hand-edited file) counts from
    // the nearer end, so it neither locks at once nor keeps the lock off; one that is no number
    // counts as absent, as an unreadable setting does.
    static constexpr std::chrono::seconds minimumAutolockTime{60};
    static constexpr std::chrono::seconds maximumAutolockTime{3 * 60 * 60};
    // Under logind's default limit of 5 seconds.
    static constexpr std::chrono::seconds sleepDelayBound{4};

    // Writes the default autolock time when the user never chose, and starts the activity check.
    explicit InactivityService(Collaborators collaborators);
    ~InactivityService() override;

    std::atomic<bool>& inputOutputOperationPerformed() override {
        return m_inputOutputOperationPerformed;
    }
    void startAutolockTimer() override;
    void restartAutolockTimer() override;
    void clearAutolockTimer() override;
    void setAppLockingDelegate(AppLockingProcessDelegate* delegate) override {
        m_appLockingDelegate = delegate;
    }

    // Whether a countdown field exists (a pending, spent or stopped timer).
    bool hasAutolockTimer() const { return m_appInactivityTimer != nullptr; }

private:
    void startCountdown();
    void autolockTimerFired();
    void lockAfterSync();
    void proceedSleepNotification();
    void proceedWakeNotification();
    void checkActivity();
    bool mayLock() const;
    void takeSleepDelayWhenSignedIn();

    Collaborators m_collaborators;
    std::unique_ptr<dispatch::Timer> m_appInactivityTimer;
    std::unique_ptr<dispatch::Timer> m_inputOutputOperationTimer;
    std::unique_ptr<dispatch::Timer> m_sleepDelayTimer;
    std::atomic<bool> m_inputOutputOperationPerformed{false};
    AppLockingProcessDelegate* m_appLockingDelegate = nullptr;
    bool m_lockAfterSync = false;
    // Bumped at every sleep, so a late end of an earlier lock releases nothing.
    std::uint64_t m_sleepGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_sleepConnection;
    QMetaObject::Connection m_wakeConnection;
    QMetaObject::Connection m_syncConnection;
};

}  // namespace cofferix
