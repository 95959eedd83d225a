#pragma once

#include "cxlockers/LockerPropertiesApi.h"
#include "cxrecords/LockerRecords.h"
#include "vaults/ApiConversions.h"

namespace cxcore::facade {

// The interface record of a locker the core made or changed (created, migrated).
inline LockerInfo toLockerInfo(const LockerPropertiesApi& locker) {
    auto properties = vaults_v2::toApiLockerProperties(locker.getProperties());
    auto item = vaults_v2::toApiLockerItem(locker.getLockerItem());
    return LockerInfo(std::move(properties), std::move(item), locker.getShareRole());
}

}  // namespace cxcore::facade
