#pragma once

#include "cxrecords/LockerItem.h"
#include "cxrecords/LockerRecords.h"
#include "vaults/VaultsItem.h"
#include "vaults/VaultsLockerProperties.h"

// The vaults records as the interface records the application sees: identifiers and versions
// as texts, bytes as byte lists, empty optionals as empty fields. They do not fail (but for
// memory). The item's value and type do not cross.
namespace cxcore::vaults_v2 {

cxcore::LockerItem toApiLockerItem(const VaultsItem& item);
cxcore::ItemKey toApiItemKey(const ItemKey& key);
cxcore::PendingShare toApiPendingShare(const PendingShare& share);
// The interface version is the major number of the configuration version.
cxcore::LockerProperties toApiLockerProperties(const VaultsLockerProperties& properties);

}  // namespace cxcore::vaults_v2
