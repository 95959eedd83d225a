/*
 * Works out what has to change on disk so that the stored lockers match the account's items. First
 * the items are decrypted and those with a shard path kept, their decoded value attached; that
 * list is then compared by id with the stored lockers, the removed shares and the whole response.
 * The response is needed as well because it also names items that did not open, and those must not
 * look like vanished ones. Nothing is touched on disk here: the result is a list of instructions.
 */
#include "cloudsync/reconcile/InstructionProviderForV3Lockers.h"

#include <algorithm>
#include <optional>

#include "api/ResponseDecoding.h"
#include "common/LowerCased.h"
#include "common/SecretBytesView.h"
#include "lockers/records/FolderItemValue.h"

namespace cofferix {

namespace {

constexpr char kV3Version[] = "3.0.0";

// The comparison is exact, so both the list and `id` must already be in lower case.
bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::ranges::find(ids, id) != ids.end();
}

const api::LockerItem* firstItem(const std::vector<api::LockerItem>& items, const std::string& id) {
    const auto found = std::ranges::find_if(
        items, [&](const api::LockerItem& item) { return lowerCased(item.id) == id; });
    return found == items.end() ? nullptr : &*found;
}

const CloudLocker* firstLocker(const std::vector<CloudLocker>& lockers, const std::string& id) {
    const auto found = std::ranges::find_if(
        lockers, [&](const CloudLocker& locker) { return lowerCased(locker.id) == id; });
    return found == lockers.end() ? nullptr : &*found;
}

// nullopt keeps "no value known" apart from an empty name: in the rename check it differs even
// from an empty local name.
std::optional<std::string> remoteName(const std::vector<api::LockerItem>& items,
                                      const std::string& id) {
    const api::LockerItem* item = firstItem(items, id);
    if (!item || !item->folderItemValue) {
        return std::nullopt;
    }
    return item->folderItemValue->name;
}

// An id without a stored locker gives an empty name, as happens for a deleted item that has no
// folder here.
std::string localName(const std::vector<CloudLocker>& lockers, const std::string& id) {
    const CloudLocker* locker = firstLocker(lockers, id);
    return locker ? locker->name : std::string();
}

CloudLocker instruction(std::string id, std::string name, CloudLocker::InstructionType type) {
    return {std::move(id), std::move(name), std::string(kV3Version), type};
}

}  // namespace

InstructionProviderForV3Lockers::CloudLockersListReconcilerError::CloudLockersListReconcilerError(
    Case kind)
    : m_case(kind),
      m_description("The operation could not be completed (CloudLockersListReconcilerError error " +
                    std::to_string(static_cast<int>(kind)) + ")") {}

std::vector<api::LockerItem> InstructionProviderForV3Lockers::v3LockerItems(
    const std::vector<api::LockerItem>& itemsFromAPI, const CXSecretBytes& secretKey) const {
    std::vector<api::LockerItem> kept;
    for (const api::LockerItem& item : itemsFromAPI) {
        std::optional<FolderItemValue> value;
        // One item that cannot be decrypted or decoded is skipped without losing the rest. Its id
        // still counts as listed in instructions(), which protects its folder.
        try {
            const CXSecretBytes plain = m_decryptItem(item, secretKey);
            value = decode<FolderItemValue>(secretBytesView(plain), false);
        } catch (...) {
            continue;
        }
        if (!value || !value->shardUrlPath || value->shardUrlPath->empty()) {
            continue;
        }
        // The value is set on a copy, so the caller's response stays unchanged.
        api::LockerItem v3 = item;
        v3.folderItemValue = std::make_shared<FolderItemValue>(std::move(*value));
        kept.push_back(std::move(v3));
    }
    return kept;
}

// Instructions come out in the order create, delete, rename, remove access. Say a, b, c and e are
// stored; the response lists a under a new name, c marked deleted and a new d, while e is a
// removed share. The result is create d, delete b, delete c, rename a, removeAccess e.
std::vector<CloudLocker> InstructionProviderForV3Lockers::instructions(
    const std::vector<api::LockerItem>& v3LockerItems,
    const std::vector<api::LockerItemRemovedShare>& itemsRemovedShare,
    const std::vector<CloudLocker>& locallyStoredLockers, const api::CofferixItems& response) {
    std::vector<std::string> local, remote, removedShares, deleted, listed;
    for (const CloudLocker& locker : locallyStoredLockers) {
        local.push_back(lowerCased(locker.id));
    }
    for (const api::LockerItem& item : v3LockerItems) {
        remote.push_back(lowerCased(item.id));
    }
    // A deleted item's value need not open any more; its mark is enough.
    for (const api::LockerItem& item : response.items) {
        listed.push_back(lowerCased(item.id));
        // The check for an earlier entry keeps an id listed twice from being deleted twice.
        if (item.itemDeletedAt && !contains(deleted, lowerCased(item.id))) {
            deleted.push_back(lowerCased(item.id));
        }
    }
    for (const api::LockerItemRemovedShare& share : itemsRemovedShare) {
        removedShares.push_back(lowerCased(share.id));
    }
    for (const std::string& id : response.undecodedItemIds) {
        listed.push_back(lowerCased(id));
    }

    using Type = CloudLocker::InstructionType;
    std::vector<CloudLocker> result;
    // A locker deleted in the cloud gets no folder here.
    for (const std::string& id : remote) {
        if (!contains(local, id) && !contains(deleted, id)) {
            result.push_back(
                instruction(id, remoteName(v3LockerItems, id).value_or(""), Type::create));
        }
    }
    // Only an element that is gone, or marked deleted, removes a locker's folder: an item that
    // did not open or decode may still hold changes that were not synced.
    for (const std::string& id : local) {
        // A removed share is left out because it gets removeAccess below instead.
        if (!contains(listed, id) && !contains(remote, id) && !contains(removedShares, id)) {
            result.push_back(instruction(id, localName(locallyStoredLockers, id), Type::delete_));
        }
    }
    // These ids are also in `listed`, so the loop above has not already issued a delete for them.
    for (const std::string& id : deleted) {
        result.push_back(instruction(id, localName(locallyStoredLockers, id), Type::delete_));
    }
    // A deleted locker is not renamed as well: the move would race its removal.
    for (const std::string& id : local) {
        if (!contains(remote, id) || contains(deleted, id)) {
            continue;
        }
        const std::optional<std::string> name = remoteName(v3LockerItems, id);
        // The names are compared exactly, so a change of letter case alone also gives a rename.
        if (name != std::optional<std::string>(localName(locallyStoredLockers, id))) {
            result.push_back(instruction(id, name.value_or(""), Type::rename));
        }
    }
    // Going through the stored lockers means a removed share with no folder here gives no
    // instruction.
    for (const std::string& id : local) {
        if (contains(removedShares, id)) {
            result.push_back(
                instruction(id, localName(locallyStoredLockers, id), Type::removeAccess));
        }
    }
    return result;
}

}  // namespace cofferix
