/*
 * Fetches one locker item for the stored user and turns its keys and pending shares into an
 * ordered list of recipients. The first service adds the user's uuid to the request; the second
 * maps the item it receives through a static function that depends on nothing but the item. The
 * list is made whole or not at all, because a single row that can't be made throws.
 */
#include "sharing/services/NoShareUserListService.h"

#include <algorithm>
#include <exception>

#include "api/components/ItemsApiComponent.h"
#include "common/CommonError.h"
#include "sharing/services/RecipientOrder.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

using Rows = std::vector<api::NoShareRecipient>;
using State = api::NoShareRecipientState;

// Turns an empty result of make into an exception, so callers never have to skip a row.
api::NoShareRecipient requiredRow(std::optional<api::NoShareRecipient> row) {
    if (!row) {
        throw CommonError::unknown();
    }
    return std::move(*row);
}

}  // namespace

NoShareFolderItemsService::NoShareFolderItemsService(
    std::shared_ptr<NoShareItemsApiComponentProtocol> itemsAPI,
    std::shared_ptr<PersistentStorage> storage)
    : m_itemsAPI(std::move(itemsAPI)), m_storage(std::move(storage)) {}

rx::Observable<api::NoShareLockerItem> NoShareFolderItemsService::fetchItem(
    bool withSecrets, const std::string& itemId) {
    // The user is read when this is called, not when the stream is subscribed to.
    const auto user = currentUser(*m_storage);
    if (!user || !user->uuid) {
        return rx::Observable<api::NoShareLockerItem>::error(
            std::make_exception_ptr(CommonError::failedToDecryptUserRecents()));
    }
    return m_itemsAPI->getItem(withSecrets, *user->uuid, itemId);
}

NoShareUserListService::NoShareUserListService(
    std::shared_ptr<NoShareFolderItemsServiceProtocol> folderItemsService)
    : m_folderItemsService(std::move(folderItemsService)) {}

rx::Observable<Rows> NoShareUserListService::fetchUserList(const std::string& itemId) {
    return m_folderItemsService->fetchItem(false, itemId).map(&makeRecipientList);
}

Rows NoShareUserListService::makeRecipientList(const api::NoShareLockerItem& item) {
    const auto& own = item.itemKey;
    const api::NoShareRecipient ownRow = requiredRow(
        api::NoShareRecipient::make(own.email, own.status, own.itemAcls, own.identityKeyId, true));
    // All key rows are made before any is sorted into a group, so a key that can't become a row
    // throws whatever its state.
    Rows keyRows;
    for (const api::NoShareLockerKey& key :
         item.keys.value_or(std::vector<api::NoShareLockerKey>{})) {
        keyRows.push_back(requiredRow(api::NoShareRecipient::make(
            key.email, key.status, key.itemAcls, key.identityKeyID, false)));
    }
    Rows owner;
    Rows accepted;
    Rows pending;
    for (const api::NoShareRecipient& row : keyRows) {
        const State state = row.recipientState();
        // Only the first owner is taken; a later one falls through to the other branches, matches
        // none and gets no row.
        if (state == State::owner && owner.empty()) {
            owner.push_back(row);
        } else if (state == State::accepted || state == State::acceptedCurrentUser) {
            accepted.push_back(row);
        } else if (state == State::pending) {
            pending.push_back(row);
        }
    }
    Rows invited;
    for (const api::NoSharePendingShare& share :
         item.pendingShares.value_or(std::vector<api::NoSharePendingShare>{})) {
        // The status is a fixed text here, not one read from the share.
        invited.push_back(requiredRow(api::NoShareRecipient::make(
            share.email, std::string("invited"), share.acls, share.identityKeyID, false)));
    }
    // Each group is sorted by itself before joining; sorting the joined list would mix the groups.
    // With owner o, accepted d and b, and invited a, the result is o, the user, b, d, a.
    for (Rows* group : {&accepted, &pending, &invited}) {
        sortByRecipientEmail(*group);
    }
    Rows list = std::move(owner);
    list.push_back(ownRow);
    for (Rows* group : {&accepted, &pending, &invited}) {
        list.insert(list.end(), group->begin(), group->end());
    }
    return list;
}

}  // namespace cofferix
