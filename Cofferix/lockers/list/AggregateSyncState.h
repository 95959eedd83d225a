#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "cloudsync/state/LockerSyncStateHandler.h"
#include "lockers/records/LockerType.h"

namespace cofferix {

// One sync state for all cloud lockers together: offline without network, else syncing when
// one cloud locker syncs, else failed (no files) when one failed or is read-only, else synced.
// Local lockers never count; only the states' cases are compared.
SyncState aggregateSyncState(
    bool networkReachable,
    const std::vector<std::pair<LockerType, std::optional<SyncState>>>& lockers);

}  // namespace cofferix
