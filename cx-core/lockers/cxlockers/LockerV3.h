#pragma once

#include "cxlockers/LockerPropertiesApi.h"
#include "vaults/VaultsLockerData.h"

namespace cxcore {

// One current-format (3.0.0) locker as the vaults service holds it: a copy of its opened
// locker data. Not shared between threads.
class LockerV3 : public LockerPropertiesApi {
public:
    // Checks, in this order, and throws CxCoreException: a name (2030), version 3.0.0 for a
    // cloud locker (2023), not marked for deletion (2031).
    explicit LockerV3(vaults_v2::VaultsLockerData data);

    std::string getName() const override;
    cxutil::Version getVersion() const override;
    cxuuid::LockerID getId() const override;
    const vaults_v2::VaultsLockerProperties& getProperties() const override;
    const vaults_v2::VaultsItem& getLockerItem() const override;
    ShareRole getShareRole() const override;

    bool isMarkedForDeletion() const;
    // Sets the flag in this copy only; nothing is written to the service.
    void markForDeletion();

private:
    vaults_v2::VaultsLockerData m_data;
};

}  // namespace cxcore
