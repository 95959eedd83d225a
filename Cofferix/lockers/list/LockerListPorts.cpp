/*
 * Adapts the locker list to the narrow interfaces the shell uses: reading locker statuses,
 * following sync activity and opening a locker from outside. The three adapters hold the handler
 * weakly and lock it afresh on each call, so none of them keeps the list alive. When there is no
 * list, reads answer with an empty list, nullopt or false, and commands do nothing.
 */
#include "lockers/list/LockerListPorts.h"

#include "lockers/list/UserLockersHandler.h"

namespace cofferix {

namespace {

// The shell knows three mount states against the list's four: a locker on its way out already
// counts as unmounted.
LockerStatus::Mount mountOf(LockerState state) {
    switch (state) {
        case LockerState::mounted:
            return LockerStatus::Mount::mounted;
        case LockerState::mounting:
            return LockerStatus::Mount::mounting;
        case LockerState::unmounted:
        case LockerState::unmounting:
            break;
    }
    return LockerStatus::Mount::unmounted;
}

// No state stays nullopt, which is distinct from any named state such as offline. The return after
// the switch covers a value outside the listed cases.
std::optional<LockerStatus::Sync> syncOf(const std::optional<SyncState>& state) {
    using State = SyncState::Case;
    using Sync = LockerStatus::Sync;
    if (!state) {
        return std::nullopt;
    }
    switch (state->kind()) {
        case State::synced:
            return Sync::synced;
        case State::syncing:
            return Sync::syncing;
        case State::offline:
            return Sync::offline;
        case State::offloaded:
            return Sync::offloaded;
        case State::mixed:
            return Sync::mixed;
        case State::pending:
            return Sync::pending;
        case State::unsupportedVersion:
            return Sync::unsupportedVersion;
        case State::loggedOut:
            return Sync::loggedOut;
        case State::failed:
            return Sync::failed;
        case State::readOnlyMode:
            return Sync::readOnlyMode;
    }
    return std::nullopt;
}

}  // namespace

QList<LockerStatus> LockerListLockersPort::userLockers() const {
    QList<LockerStatus> statuses;
    if (const auto handler = m_handler.lock()) {
        for (const auto& locker : handler->userLockers()) {
            LockerStatus status;
            status.mount = mountOf(locker->state());
            status.sync = syncOf(locker->syncStateHandler().state());
            // The path goes out just for the two states that mountOf reports as something other
            // than unmounted, so an unmounting locker shows neither a mount nor a mount point.
            if (locker->state() == LockerState::mounted ||
                locker->state() == LockerState::mounting) {
                status.mountPoint = locker->mountedPath();
            }
            statuses.append(status);
        }
    }
    return statuses;
}

std::optional<PresentedLocker> LockerListLockersPort::presentedLocker() const {
    const auto handler = m_handler.lock();
    if (!handler || !handler->currentlyPresentedLocker()) {
        return std::nullopt;
    }
    const auto& locker = handler->currentlyPresentedLocker();
    return PresentedLocker{locker->mountedURL(), locker->containerURL(),
                           locker->type() == LockerType::cloud};
}

void LockerListLockersPort::unmountLockers() {
    if (const auto handler = m_handler.lock()) {
        // No locker is exempted, and force also ends a mount still under way, which a plain
        // unmount would leave alone.
        handler->unmountLockers(nullptr, true);
    }
}

void LockerListLockersPort::clearPresentedLocker() {
    if (const auto handler = m_handler.lock()) {
        handler->clearPresentedLocker();
    }
}

void LockerListSyncActivity::attach(const std::shared_ptr<UserLockersHandler>& handler) {
    m_handler = handler;
    // Signal to signal: the list's signal is passed on directly, and Qt drops the connection once
    // either object is destroyed.
    connect(handler.get(), &UserLockersHandler::syncingStopped, this,
            &SyncActivity::syncingStopped);
}

bool LockerListSyncActivity::anySyncing() const {
    const auto handler = m_handler.lock();
    return handler && handler->anyLockerSyncing();
}

void LockerListOpening::mountLockerAndMarkItAsPresented(const QUrl& locker, LockerType type,
                                                        int retryCount,
                                                        std::function<void()> onMounted) {
    if (const auto handler = m_handler.lock()) {
        // The wrapper drops the Locker argument the shell has no use for and tolerates an empty
        // onMounted. If the list is gone, onMounted is not called at all.
        handler->mountLockerAndMarkItAsPresented(locker, std::nullopt, type, retryCount,
                                                 [onMounted = std::move(onMounted)](Locker&) {
                                                     if (onMounted) {
                                                         onMounted();
                                                     }
                                                 });
    }
}

}  // namespace cofferix
