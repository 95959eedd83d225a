#include "lockers/list/AggregateSyncState.h"

#include <algorithm>

namespace cofferix {

LockerSyncStateHandler::State aggregateSyncState(
    bool networkReachable,
    const std::vector<std::pair<LockerType, std::optional<LockerSyncStateHandler::State>>>&
        lockers) {
    using State = LockerSyncStateHandler::State;
    if (!networkReachable) {
        return State::offline;
    }
    const auto cloudIn = [&](std::initializer_list<State> states) {
        return std::ranges::any_of(lockers, [&](const auto& locker) {
            return locker.first == LockerType::cloud && locker.second &&
                   std::ranges::find(states, *locker.second) != states.end();
        });
    };
    if (cloudIn({State::syncing})) {
        return State::syncing;
    }
    if (cloudIn({State::failed, State::readOnlyMode})) {
        return State::failed;
    }
    return State::synced;
}

}  // namespace cofferix
