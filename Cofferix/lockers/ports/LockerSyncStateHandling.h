#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "lockers/records/ConfigVersion.h"
#include "lockers/records/LockerType.h"

namespace cofferix {

// What a locker uses of its sync state handler. Until the sync orchestration comes no event
// changes the state; only setState() does.
class LockerSyncStateHandler {
public:
    enum class Event { created = 0, started = 1, finished = 2, pending = 3 };
    enum class State {
        synced,
        syncing,
        offline,
        offloaded,
        mixed,
        pending,
        unsupportedVersion,
        loggedOut,
        failed,
        readOnlyMode
    };

    explicit LockerSyncStateHandler(std::string lockerId) : m_lockerId(std::move(lockerId)) {}

    const std::string& lockerId() const { return m_lockerId; }
    std::optional<State> state() const { return m_state; }
    std::optional<int> lastKnownProgress() const { return m_lastKnownProgress; }
    bool isSyncing() const { return m_state == State::syncing; }

    std::function<void()> onSyncStateChanged;
    // Told of every event, for the sync orchestration that derives the state from them.
    std::function<void(Event, LockerType, ConfigVersion)> onEvent;

    void updateSyncState(Event event, LockerType type, ConfigVersion version) {
        if (onEvent) {
            onEvent(event, type, version);
        }
    }
    void setLastKnownProgress(int percentage) { m_lastKnownProgress = percentage; }
    // The state the sync runs reached; the listeners are told.
    void setState(std::optional<State> state) {
        m_state = state;
        if (onSyncStateChanged) {
            onSyncStateChanged();
        }
    }

private:
    std::string m_lockerId;
    std::optional<State> m_state;
    std::optional<int> m_lastKnownProgress;
};

}  // namespace cofferix
