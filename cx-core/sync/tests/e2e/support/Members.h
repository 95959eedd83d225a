#pragma once

#include <string>

#include "cxrecords/LockerItem.h"
#include "cxuuid/Uuid.h"
#include "support/VaultsUser.h"

namespace e2e {

using lockerstest::VaultsUser;

// A fresh cloud locker of the owner, made as the application makes one (folder item, read back,
// tree item of the root folder alone).
cxuuid::LockerID createCloudLocker(const VaultsUser& owner, const std::string& name = "Shared");

// Grants the locker to the member as its owner would: the locker item and its tree item, each
// with the one role.
void shareLocker(const VaultsUser& owner, const VaultsUser& member, const cxuuid::LockerID& locker,
                 cxcore::ShareRole role);

}  // namespace e2e
