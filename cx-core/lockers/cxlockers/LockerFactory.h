#pragma once

#include <memory>
#include <optional>

#include "cxlockers/LockerV3.h"
#include "cxuuid/Uuid.h"
#include "vaults/VaultsApi.h"

namespace cxcore {

class Account;

// Creates lockers in the vaults service and turns opened locker data into LockerV3 objects.
// Stateless; every operation blocks on its requests. Errors: CxCoreException as documented
// below, and the vaults client's own (CxNetException, 2002, ...) unchanged.
class LockerFactory {
public:
    // Checks the properties (2023: a cloud locker not of version 3.0.0; 2030: no name; 2031:
    // marked for deletion) before anything is sent, then creates the folder item, reads the
    // locker back and, for a cloud locker, creates its tree item of the root alone. When a step
    // after the folder item's creation fails, the folder item is deleted again (best effort)
    // and the step's error is thrown: no locker is left that no sync could ever use.
    static std::unique_ptr<LockerV3> createLocker(
        const std::shared_ptr<Account>& account,
        const vaults_v2::VaultsLockerProperties& properties,
        const std::shared_ptr<vaults_v2::VaultsApi>& vaults);

    // Creates the tree item of a locker that has none (from `tree`, or the root alone); does
    // nothing, and checks nothing, when the pair has one. 2024 unless the user owns the locker.
    static void addLockerRemoteTree(const std::optional<vaults_v2::VaultsTree>& tree,
                                    const std::shared_ptr<Account>& account,
                                    vaults_v2::VaultsV2Pair pair,
                                    const std::shared_ptr<vaults_v2::VaultsApi>& vaults);

    // The LockerV3 of the data; its construction's errors.
    static std::unique_ptr<LockerV3> createLockerFromVaultsData(
        const vaults_v2::VaultsLockerData& data);
};

// True when the identity granted the item's key to itself, as an owner's key is made: the
// user's own key, or else a key in the item's list held and granted by that identity.
bool isOwner(const cxuuid::Uuid& identityKeyId, const vaults_v2::VaultsItem& item);

}  // namespace cxcore
