#pragma once

#include <string>

#include "cxrecords/LockerItem.h"
#include "cxutil/Version.h"
#include "cxuuid/Uuid.h"
#include "vaults/VaultsItem.h"
#include "vaults/VaultsLockerProperties.h"

namespace cxcore {

// What the core reads of one locker: its properties, its item and the user's role on it.
class LockerPropertiesApi {
public:
    virtual ~LockerPropertiesApi() = default;

    // Throws CxCoreException 2030 when the locker has no name.
    virtual std::string getName() const = 0;
    virtual cxutil::Version getVersion() const = 0;
    virtual cxuuid::LockerID getId() const = 0;
    virtual const vaults_v2::VaultsLockerProperties& getProperties() const = 0;
    virtual const vaults_v2::VaultsItem& getLockerItem() const = 0;
    virtual ShareRole getShareRole() const = 0;
};

}  // namespace cxcore
