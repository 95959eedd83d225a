#pragma once

#include "vaults/VaultsLockerProperties.h"

namespace cxcore::lockers {

// The checks a locker's properties pass before they become a locker; each throws its
// CxCoreException: 2023 (a cloud locker not of version 3.0.0), 2030 (no name), 2031 (marked for
// deletion).
void requireSupportedVersion(const vaults_v2::VaultsLockerProperties& properties);
void requireName(const vaults_v2::VaultsLockerProperties& properties);
void requireNotMarkedForDeletion(const vaults_v2::VaultsLockerProperties& properties);

}  // namespace cxcore::lockers
