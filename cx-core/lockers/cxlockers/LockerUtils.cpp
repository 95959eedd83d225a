/*
 * Removes, renames and lists a user's lockers through the vaults service. Removal and renaming
 * start from a newly resolved pair and check the role in it before they send a change. The listing
 * opens each folder item with the account's identity data and collects the results by locker id.
 * Removal depends on its order of requests, with the locker item deleted last, because a repeated
 * call finds the locker through that item.
 */
#include "cxlockers/LockerUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "account/Account.h"
#include "cxcs/Objects.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/CxJsonException.h"
#include "cxjson/Keys.h"
#include "cxlog/Log.h"
#include "cxrecords/ShareRoleText.h"

namespace cxcore {

namespace {

constexpr std::string_view kVaultsLog = "vaultsapi";

[[noreturn]] void throwNoPermission(std::string_view operation, std::string_view required,
                                    ShareRole actual) {
    throw CxCoreException(
        CxCoreException::NoRequiredPermission,
        fmt::format("No permission to perform {}. Required permission: {}. Actual permission: {}",
                    operation, required, toString(actual)));
}

// A value without one of these keys is a locker of a kind this version does not open.
bool marksUnsupportedLocker(std::uint32_t jsonErrorType) {
    // Filled once, on the first call. Each entry is the error type that belongs to one key, so an
    // error about a key outside this list returns false and fetchLockers rethrows it.
    static const std::array<std::uint32_t, 7> kTypes = {
        cxjson::keys::errorCodeForKey("container_encryption_secret_key"),
        cxjson::keys::errorCodeForKey("container_signing_secret_key"),
        cxjson::keys::errorCodeForKey("crypto_version"),
        cxjson::keys::errorCodeForKey("item_id"),
        cxjson::keys::errorCodeForKey("name"),
        cxjson::keys::errorCodeForKey("shard_url"),
        cxjson::keys::errorCodeForKey("volume_key")};
    return std::find(kTypes.begin(), kTypes.end(), jsonErrorType) != kTypes.end();
}

}  // namespace

void removeLocker(const std::shared_ptr<Account>& account, const cxuuid::LockerID& lockerId,
                  const std::shared_ptr<vaults_v2::VaultsApi>& vaults,
                  const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage) {
    cxlog::log(cxlog::Level::info, kVaultsLog, "Remove locker '{}'", lockerId.toString());
    auto pair = vaults->resolveVaultsV2Pair(account, lockerId);
    auto& data = pair.lockerData;
    if (data.role != ShareRole::owner) {
        throwNoPermission("locker remove", "owner", data.role);
    }
    // When an earlier removal stopped after this step, the resolved properties already carry the
    // mark and the update is not sent again.
    if (!data.properties.markedForDeletion) {
        data.properties.markedForDeletion = true;
        // The update returns the item's new value version. It is kept in data.item because that
        // same item is handed to deleteItem at the end.
        data.item.valueVersion = vaults->updateLockerItem(account, data.item, data.properties);
    }
    if (data.properties.remote) {
        // The tree item can be missing, for example when an earlier attempt deleted it and then
        // failed on the stored objects.
        if (pair.treeItem) {
            vaults->deleteItem(account, *pair.treeItem);
        }
        cxcs::deleteAllObjects(lockerId, cloudStorage);
    }
    // Deleting this item any earlier would leave a failed removal with nothing for
    // resolveVaultsV2Pair to find, and the remaining objects could not be reached by calling
    // again.
    vaults->deleteItem(account, data.item);
}

void renameLocker(std::string_view newName, const std::shared_ptr<Account>& account,
                  const cxuuid::LockerID& lockerId,
                  const std::shared_ptr<vaults_v2::VaultsApi>& vaults) {
    auto pair = vaults->resolveVaultsV2Pair(account, lockerId);
    auto& data = pair.lockerData;
    // The role is tested before the name, so a read-only member who passes an empty name gets
    // NoRequiredPermission, not RenameToEmptyName.
    if (data.role == ShareRole::readonly) {
        throwNoPermission("locker rename", fmt::format("{}, {}", "owner", "user"), data.role);
    }
    if (newName.empty()) {
        throw CxCoreException(CxCoreException::RenameToEmptyName, "Locker must have name");
    }
    // The comparison is exact: "Photos" to "photos" is a real rename. A locker that has no name
    // yet skips this branch and receives one.
    if (data.properties.name && *data.properties.name == newName) {
        cxlog::log(cxlog::Level::warning, "lockerv3",
                   "Skipped renaming due to new name being equal to current locker name");
        return;
    }
    cxlog::log(cxlog::Level::debug, "lockerv3", "Rename locker from '{}' to '{}'",
               data.properties.debugName(), newName);
    data.properties.name = std::string(newName);
    vaults->updateLockerItem(account, data.item, data.properties);
}

std::map<cxuuid::LockerID, vaults_v2::VaultsLockerData> fetchLockers(
    const std::shared_ptr<Account>& account, const std::shared_ptr<vaults_v2::VaultsApi>& vaults) {
    cxlog::log(cxlog::Level::info, kVaultsLog, "Fetch lockers");
    const auto items = vaults->fetchPagedItems(account, {zkapi::item_type::folder});
    const auto identity = account->getIdentityData();
    // Stays empty for an account without b2b data. An empty optional never equals an item id, so
    // the loop then skips nothing as the root folder.
    std::optional<cxuuid::Uuid> rootFolder;
    if (identity.b2b) {
        rootFolder = cxuuid::fromString(identity.b2b->root_folder_id);
    }
    std::map<cxuuid::LockerID, vaults_v2::VaultsLockerData> lockers;
    for (const auto& item : items.items) {
        if (rootFolder == item.itemId) {
            continue;
        }
        try {
            // The arguments are evaluated before try_emplace looks for the id. A second item with
            // the same id is therefore still opened, and its errors count, although its data is
            // then dropped.
            lockers.try_emplace(cxuuid::LockerID(item.itemId),
                                vaults_v2::VaultsLockerData::fromEncryptedItem(identity, item));
        } catch (const cxjson::CxJsonException& e) {
            if (!marksUnsupportedLocker(e.errorType())) {
                throw;
            }
            cxlog::log(cxlog::Level::warning, kVaultsLog, "Found not supported locker with id: {}",
                       cxuuid::toString(item.itemId));
        }
    }
    return lockers;
}

}  // namespace cxcore
