/*
 * Creates a locker in the vaults service as a folder item, adds a tree item when it is remote, and
 * wraps the data read back in a LockerV3. The order is fixed: local checks, folder item,
 * read-back, tree item, because the tree is created against the item that the read-back returns.
 * If the read-back or the tree creation throws, deleteUnfinishedFolderItem runs and the first
 * error travels on. Ownership is judged from the item's keys, not from the role in the locker
 * data.
 */
#include "cxlockers/LockerFactory.h"

#include <algorithm>
#include <exception>

#include "account/Account.h"
#include "cxexception/CxCoreException.h"
#include "cxlockers/LockerChecks.h"
#include "cxlog/Log.h"
#include "cxrecords/ShareRoleText.h"
#include "tree/TreeMetadata.h"

namespace cxcore {

namespace {

constexpr std::string_view kLog = "lockerfactory";

// Takes back a folder item whose locker could not be completed. Best effort: the caller reports
// the error that stopped the creation, not one of this cleanup.
void deleteUnfinishedFolderItem(const std::shared_ptr<Account>& account,
                                const cxuuid::LockerID& lockerId,
                                const std::optional<vaults_v2::VaultsV2Pair>& pair,
                                const vaults_v2::VaultsApi& vaults) noexcept {
    // The function is noexcept and runs while createLocker handles another exception. An error
    // that left it would end the process through std::terminate, so a failed fetch or delete
    // becomes a log line here.
    try {
        cxlog::log(cxlog::Level::warning, kLog,
                   "Creation of locker '{}' failed; deleting its folder item", lockerId.toString());
        // Without the read-back its item has to be fetched first.
        const auto item = pair ? pair->lockerData.item
                               : vaults.resolveVaultsV2Pair(account, lockerId).lockerData.item;
        vaults.deleteItem(account, item);
    } catch (const std::exception& e) {
        cxlog::log(cxlog::Level::error, kLog, "Failed to delete the folder item of locker '{}': {}",
                   lockerId.toString(), e.what());
    } catch (...) {
        cxlog::log(cxlog::Level::error, kLog, "Failed to delete the folder item of locker '{}'",
                   lockerId.toString());
    }
}

}  // namespace

std::unique_ptr<LockerV3> LockerFactory::createLocker(
    const std::shared_ptr<Account>& account, const vaults_v2::VaultsLockerProperties& properties,
    const std::shared_ptr<vaults_v2::VaultsApi>& vaults) {
    cxlog::log(cxlog::Level::info, kLog, "Create '{}' locker '{}', id: '{}', version: {}",
               properties.remote ? "remote" : "local", properties.debugName(),
               properties.lockerId.toString(), properties.configVersion.toString());
    // The version comes first here, whereas the LockerV3 constructor starts with the name. A
    // remote locker of version 2.0.0 without a name is therefore refused for its version.
    lockers::requireSupportedVersion(properties);
    lockers::requireName(properties);
    lockers::requireNotMarkedForDeletion(properties);

    // This stands outside the try block, so no delete is sent when this request itself throws.
    vaults->createFolderItem(account, properties.lockerId, properties);
    // Declared before the try so that the handler can tell how far the creation got: still empty
    // means that the read-back threw.
    std::optional<vaults_v2::VaultsV2Pair> pair;
    try {
        pair = vaults->resolveVaultsV2Pair(account, properties.lockerId);
        if (properties.remote) {
            // The pair is passed by value and does not gain the new tree item; only its lockerData
            // is used afterwards.
            addLockerRemoteTree(std::nullopt, account, *pair, vaults);
        }
    } catch (...) {
        deleteUnfinishedFolderItem(account, properties.lockerId, pair, *vaults);
        throw;
    }
    return createLockerFromVaultsData(pair->lockerData);
}

void LockerFactory::addLockerRemoteTree(const std::optional<vaults_v2::VaultsTree>& tree,
                                        const std::shared_ptr<Account>& account,
                                        vaults_v2::VaultsV2Pair pair,
                                        const std::shared_ptr<vaults_v2::VaultsApi>& vaults) {
    if (pair.treeItem) {
        return;
    }
    const auto& lockerItem = pair.lockerData.item;
    cxlog::log(cxlog::Level::info, kLog, "Adding locker tree '{}'",
               pair.lockerData.properties.lockerId.toString());
    if (!isOwner(account->getIdentityKeyId(), lockerItem)) {
        throw CxCoreException(CxCoreException::NotOwnerOfLocker,
                              "Only owners are permitted to create tree items");
    }
    // A given tree goes through TreeMetadata and back, so the stored version is the one
    // toVaultsTree writes. LockerFactoryTest passes a tree of version 3.0.0 and reads 2.0.0 back.
    const auto metadata = tree ? TreeMetadata::fromVaults(*tree, lockerItem, {}) : TreeMetadata();
    vaults->createTreeItem(account, lockerItem, metadata.toVaultsTree());
}

std::unique_ptr<LockerV3> LockerFactory::createLockerFromVaultsData(
    const vaults_v2::VaultsLockerData& data) {
    cxlog::log(cxlog::Level::info, kLog,
               "Create locker from vaults data '{}', name: '{}', version: {}, role: {}",
               data.properties.lockerId.toString(), data.properties.debugName(),
               data.properties.configVersion.toString(), toString(data.role));
    return std::make_unique<LockerV3>(data);
}

// An itemKey granted by somebody else does not settle the answer; the list is searched too. There
// both ids must match: a key that an owner made for a member names the owner as sharer but the
// member as holder, so it proves ownership for neither.
bool isOwner(const cxuuid::Uuid& identityKeyId, const vaults_v2::VaultsItem& item) {
    if (item.itemKey && item.itemKey->sharerIdentityKeyId == identityKeyId) {
        return true;
    }
    return std::any_of(item.keys.begin(), item.keys.end(), [&](const vaults_v2::ItemKey& key) {
        return key.identityKeyId == identityKeyId && key.sharerIdentityKeyId == identityKeyId;
    });
}

}  // namespace cxcore
