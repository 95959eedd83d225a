#pragma once

#include "cxrecords/LockerItem.h"
#include "vaults/VaultsItem.h"
#include "vaults/VaultsLockerProperties.h"
#include "zkapi/identity/IdentityData.h"

namespace cxcore::vaults_v2 {

// A locker item opened for the current user: its properties, the item and the user's role
// (the first right of the item's own key). A plain value.
struct VaultsLockerData {
    // Raises CxCoreException 2035 "Share role not provided" when the item has no own key or
    // the key grants no right.
    VaultsLockerData(VaultsLockerProperties properties, VaultsItem item);

    // Checks the item's signatures, decrypts its value and reads the properties. Failures: the
    // opening errors of the item (zkapi, cxcrypto), the reading errors of the properties,
    // CxCoreException 2005 for a value that is not JSON, the item's signature error (ZkApiException
    // SignatureValidationFailed) for one whose item_id is not the item's own (a value moved over
    // from another item), and 2035 as above.
    static VaultsLockerData fromEncryptedItem(
        const zkapi::vaults_v2::identity::identity_data& identity, const VaultsItem& item);

    VaultsLockerProperties properties;
    VaultsItem item;
    ShareRole role;
};

}  // namespace cxcore::vaults_v2
