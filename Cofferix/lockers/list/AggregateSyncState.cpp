/*
 * Folds the lockers' states into one by fixed precedence, the first matching rule winning.
 */
#include "lockers/list/AggregateSyncState.h"

#include <algorithm>

namespace cofferix {

SyncState aggregateSyncState(
    bool networkReachable,
    const std::vector<std::pair<LockerType, std::optional<SyncState>>>& lockers) {
    using Case = SyncState::Case;
    if (!networkReachable) {
        return Case::offline;
    }
    // A cloud locker without a state matches no case, so an empty list or only unknown states give
    // synced.
    const auto cloudIn = [&](std::initializer_list<Case> cases) {
        return std::ranges::any_of(lockers, [&](const auto& locker) {
            return locker.first == LockerType::cloud && locker.second &&
                   std::ranges::find(cases, locker.second->kind()) != cases.end();
        });
    };
    // Checked before failure: one syncing and one failed locker give syncing.
    if (cloudIn({Case::syncing})) {
        return Case::syncing;
    }
    if (cloudIn({Case::failed, Case::readOnlyMode})) {
        return SyncState::failed();
    }
    return Case::synced;
}

}  // namespace cofferix
