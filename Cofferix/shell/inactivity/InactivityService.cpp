/*
 * Locks the application when its user goes idle or the machine is about to sleep. Activity only
 * sets an atomic flag; a repeating check consumes it and restarts the one-shot countdown, whose
 * end calls the lock delegate or, during a sync, leaves the lock to syncingStopped. Sleep takes a
 * path of its own: it ignores syncing and keeps the sleep delay until the lock ends or a bound
 * runs out. Each path asks mayLock() just before locking.
 */
#include "shell/inactivity/InactivityService.h"

#include <algorithm>

#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "shell/inactivity/AppLockingProcessDelegate.h"
#include "shell/inactivity/SessionEvents.h"
#include "shell/inactivity/SyncActivity.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

// The stored autolock time within its range (the store keeps finite numbers only); none when
// absent or not a number.
std::optional<dispatch::Duration> boundedAutolockTime(const PersistentStorage& settings) {
    const std::optional<double> seconds = settings.get(defaultsKeys::autolockTime);
    if (!seconds) {
        return std::nullopt;
    }
    // Clamped while still a double, so the cast gets 60 to 10800 seconds whatever was stored:
    // 1e300 gives 10800.
    const double bounded =
        std::clamp(*seconds, static_cast<double>(InactivityService::minimumAutolockTime.count()),
                   static_cast<double>(InactivityService::maximumAutolockTime.count()));
    return std::chrono::duration_cast<dispatch::Duration>(std::chrono::duration<double>(bounded));
}

}  // namespace

InactivityService::InactivityService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    if (SessionEvents* events = m_collaborators.sessionEvents.get()) {
        m_sleepConnection = QObject::connect(events, &SessionEvents::aboutToSleep, events,
                                             [this] { proceedSleepNotification(); });
        m_wakeConnection = QObject::connect(events, &SessionEvents::woke, events,
                                            [this] { proceedWakeNotification(); });
    }
    if (SyncActivity* sync = m_collaborators.syncActivity.get()) {
        m_syncConnection = QObject::connect(sync, &SyncActivity::syncingStopped, sync, [this] {
            if (m_lockAfterSync) {
                lockAfterSync();
            }
        });
    }
    PersistentStorage& settings = *m_collaborators.settings;
    // The default is stored only while the preference itself is absent. A written preference, true
    // or false, without a time leaves the time absent, which means no countdown.
    if (!settings.get(defaultsKeys::shouldUseAutolockTime).has_value()) {
        settings.set(defaultsKeys::autolockTime, defaultInactivityTimeInterval);
    }
    m_inputOutputOperationTimer = std::make_unique<dispatch::Timer>(
        dispatch::main(), dispatch::Timer::Mode::Repeating, [this] { checkActivity(); });
    m_inputOutputOperationTimer->start(checkReadWriteTimeInterval);
}

InactivityService::~InactivityService() {
    // The connections' context is the event source, which is shared and may outlive the service,
    // so Qt would not drop them here by itself.
    QObject::disconnect(m_sleepConnection);
    QObject::disconnect(m_wakeConnection);
    QObject::disconnect(m_syncConnection);
    // Timers first: none of their ticks may run into a half-destroyed service.
    m_inputOutputOperationTimer.reset();
    m_appInactivityTimer.reset();
    m_sleepDelayTimer.reset();
    *m_alive = false;
}

void InactivityService::checkActivity() {
    // Reads and clears in one step, so activity reported meanwhile from another thread is kept for
    // the next check.
    if (m_inputOutputOperationPerformed.exchange(false) && m_appInactivityTimer) {
        restartAutolockTimer();
    }
}

void InactivityService::startAutolockTimer() {
    takeSleepDelayWhenSignedIn();
    startCountdown();
}

void InactivityService::startCountdown() {
    if (m_appInactivityTimer) {
        m_appInactivityTimer->stop();
    }
    // Read anew at each start, so a changed time counts from the next restart.
    const std::optional<dispatch::Duration> delay = boundedAutolockTime(*m_collaborators.settings);
    if (!delay) {
        return;
    }
    m_appInactivityTimer = std::make_unique<dispatch::Timer>(
        dispatch::main(), dispatch::Timer::Mode::OneShot, [this] { autolockTimerFired(); });
    m_appInactivityTimer->start(*delay);
}

void InactivityService::restartAutolockTimer() {
    // A spent timer still exists and starts again; after clearAutolockTimer() there is none, so
    // neither activity nor a wake revives the countdown.
    if (m_appInactivityTimer) {
        startCountdown();
    }
}

void InactivityService::clearAutolockTimer() {
    m_appInactivityTimer.reset();
    m_lockAfterSync = false;
    if (m_collaborators.sessionEvents) {
        m_collaborators.sessionEvents->releaseSleepDelay();
    }
}

bool InactivityService::mayLock() const {
    return m_appLockingDelegate && m_collaborators.signedIn && m_collaborators.signedIn();
}

void InactivityService::autolockTimerFired() {
    if (m_collaborators.syncActivity && m_collaborators.syncActivity->anySyncing()) {
        // Activity during the sync restarts the countdown but does not take this back.
        m_lockAfterSync = true;
        return;
    }
    if (mayLock()) {
        m_appLockingDelegate->lockApplication({});
    }
}

void InactivityService::lockAfterSync() {
    m_lockAfterSync = false;
    if (mayLock()) {
        m_appLockingDelegate->lockApplication({});
    }
}

void InactivityService::proceedSleepNotification() {
    SessionEvents* events = m_collaborators.sessionEvents.get();
    const std::uint64_t generation = ++m_sleepGeneration;
    const std::weak_ptr<bool> alive = m_alive;
    const auto release = [this, alive, generation] {
        // The lock may end after the service is gone, so alive is tested before any member is
        // read.
        if (!alive.expired() && generation == m_sleepGeneration) {
            // Stopped, not destroyed: this may be the timer's own tick.
            m_sleepDelayTimer->stop();
            m_collaborators.sessionEvents->releaseSleepDelay();
        }
    };
    // Nothing will be locked, so the system need not wait.
    if (!mayLock()) {
        if (events) {
            events->releaseSleepDelay();
        }
        return;
    }
    if (events && events->holdsSleepDelay()) {
        if (!m_sleepDelayTimer) {
            m_sleepDelayTimer = std::make_unique<dispatch::Timer>(
                dispatch::main(), dispatch::Timer::Mode::OneShot, [this] {
                    // Makes the lock's late end stale: a sleep with generation 1 leaves 2 here, so
                    // its release, still carrying 1, cannot give up a delay taken after a wake.
                    ++m_sleepGeneration;
                    m_sleepDelayTimer->stop();
                    m_collaborators.sessionEvents->releaseSleepDelay();
                });
        }
        // Started before the lock, so a lock that ends within the call finds the timer running and
        // stops it.
        m_sleepDelayTimer->start(sleepDelayBound);
        m_appLockingDelegate->lockApplication(release);
    } else {
        m_appLockingDelegate->lockApplication({});
    }
}

void InactivityService::proceedWakeNotification() {
    restartAutolockTimer();
    takeSleepDelayWhenSignedIn();
}

void InactivityService::takeSleepDelayWhenSignedIn() {
    if (m_collaborators.sessionEvents && m_collaborators.signedIn && m_collaborators.signedIn()) {
        m_collaborators.sessionEvents->holdSleepDelay();
    }
}

}  // namespace cofferix
