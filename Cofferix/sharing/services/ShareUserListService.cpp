/*
 * Keeps the user's folder items in one relay and derives each locker's recipients from it. Share
 * events and unlocks lead through fetchListOrEmpty() into the relay; observeRecipients() maps
 * every list in it through recipientsForLocker(), lockerItems() and makeRecipients(). Those three
 * work on their arguments alone and report a missing locker or address by throwing, which ends the
 * observer's stream with that error.
 */
#include "sharing/services/ShareUserListService.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "common/CommonError.h"
#include "common/LowerCased.h"
#include "dispatch/SerialQueue.h"
#include "identity/items/FolderItemsService.h"
#include "rx/Merge.h"
#include "sharing/ports/ShareMessagesSource.h"
#include "sharing/services/RecipientOrder.h"

namespace cofferix {

namespace {

using Items = std::vector<api::LockerItem>;
using Recipients = std::vector<api::ShareRecipient>;

// The share events after which the recipients may differ.
constexpr std::array<std::string_view, 3> kRefreshingShareMessages = {
    "item_share_remove", "item_share_accept", "item_share_reject"};

bool holdsOwner(const std::optional<std::vector<api::LockerItemAcls>>& acls) {
    return acls && std::ranges::find(*acls, api::LockerItemAcls::owner) != acls->end();
}

// `isOwner` says whether the signed-in user owns the locker and is the same in every row; the
// recipient's own role is in `type`. The throw gives up the whole list, not just this row.
api::ShareRecipient recipientOfKey(const api::LockerKey& key, api::ShareInviteType type,
                                   bool isOwner) {
    if (!key.email) {
        throw CommonError::shareErrorCouldNotCreateAccessList();
    }
    return {*key.email, key.identityKeyID, type, isOwner};
}

// Where the listings arrive and the cache is written: off the main thread, for the whole run.
dispatch::Queue& recipientListQueue() {
    // Never deleted, so work that arrives while the process shuts down does not meet a destroyed
    // queue.
    static auto* const queue = new dispatch::SerialQueue("share-recipients");
    return *queue;
}

}  // namespace

std::shared_ptr<ShareUserListService> ShareUserListService::create(
    std::shared_ptr<FolderItemsService> folderItemsService,
    std::shared_ptr<ShareMessagesSource> messages, rx::Observable<rx::Unit> unlocks) {
    // Observing cannot start in the constructor: weak_from_this() yields an empty pointer until a
    // shared_ptr owns the object.
    std::shared_ptr<ShareUserListService> service(new ShareUserListService(
        std::move(folderItemsService), std::move(messages), std::move(unlocks)));
    service->startObserving();
    return service;
}

ShareUserListService::ShareUserListService(std::shared_ptr<FolderItemsService> folderItemsService,
                                           std::shared_ptr<ShareMessagesSource> messages,
                                           rx::Observable<rx::Unit> unlocks)
    : m_folderItemsService(std::move(folderItemsService)),
      m_messages(std::move(messages)),
      m_unlocks(std::move(unlocks)) {}

void ShareUserListService::startObserving() {
    // flatMap serves as a filter here: a listed type becomes one refresh signal, any other type
    // becomes nothing.
    auto shareEvents = m_messages->shareMessageTypes().flatMap([](const std::string& type) {
        return std::ranges::find(kRefreshingShareMessages, type) != kRefreshingShareMessages.end()
                   ? rx::Observable<rx::Unit>::just({})
                   : rx::Observable<rx::Unit>::empty();
    });
    // The subscription sits in the service's own dispose bag, so a strong pointer in these lambdas
    // would form a cycle and keep the service alive for good.
    const std::weak_ptr<ShareUserListService> weak = weak_from_this();
    // Written twice per refresh (fetchList stores too); the recipient counter counts on it.
    m_disposeBag.insert(rx::merge(std::move(shareEvents), m_unlocks)
                            .flatMapLatest([weak](const rx::Unit&) {
                                const auto self = weak.lock();
                                // The variant without errors is needed: a failed fetch would
                                // otherwise end this subscription, and later events would refresh
                                // nothing.
                                return self ? self->fetchListOrEmpty()
                                            : rx::Observable<Items>::empty();
                            })
                            .subscribe([weak](const Items& items) {
                                if (const auto self = weak.lock()) {
                                    self->m_cachedListData.accept(items);
                                }
                            }));
}

rx::Observable<Items> ShareUserListService::fetchList() {
    const std::weak_ptr<ShareUserListService> weak = weak_from_this();
    // The list is stored inside map so that the cache is current before the caller sees the list.
    // If the service is gone by then, the list is still passed on.
    return m_folderItemsService->fetchFolderItems(&recipientListQueue())
        .map([weak](const Items& items) {
            if (const auto self = weak.lock()) {
                self->m_cachedListData.accept(items);
            }
            return items;
        });
}

rx::Observable<Items> ShareUserListService::fetchListOrEmpty() {
    // The replacement list is empty, not the last good one. In startObserving() it is written to
    // the cache like any other list, so a failed refresh empties the cache.
    return fetchList().catchError([](rx::Error) { return rx::Observable<Items>::just({}); });
}

rx::Observable<Recipients> ShareUserListService::observeRecipients(
    const std::optional<std::string>& lockerId) {
    if (!lockerId) {
        return rx::Observable<Recipients>::error(
            std::make_exception_ptr(CommonError::userNotFound()));
    }
    // Holds a copy of the id and calls only static functions, so neither the caller's string nor
    // the service is referenced later. The relay starts empty, so observing before a list was
    // stored ends with noItems.
    return m_cachedListData.asObservable().map(
        [id = *lockerId](const Items& items) { return recipientsForLocker(items, id); });
}

Recipients ShareUserListService::recipientsForLocker(const Items& items,
                                                     const std::string& lockerId) {
    const Items matches = lockerItems(items, lockerId);
    // Keeps an unknown locker apart from one shared with nobody, which still yields the user's own
    // row.
    if (matches.empty()) {
        throw CommonError::noItems();
    }
    return makeRecipients(matches.front());
}

Items ShareUserListService::lockerItems(const Items& items, const std::string& id) {
    const std::string wanted = lowerCased(id);
    Items matches;
    std::ranges::copy_if(
        items, std::back_inserter(matches),
        [&wanted](const api::LockerItem& item) { return lowerCased(item.id) == wanted; });
    return matches;
}

Recipients ShareUserListService::makeRecipients(const api::LockerItem& item) {
    using Type = api::ShareInviteType;
    const bool isOwner = holdsOwner(item.itemKey.itemAcls);
    if (!item.itemKey.email) {
        throw CommonError::shareErrorCouldNotCreateAccessList();
    }
    Recipients owners;
    Recipients accepted;
    Recipients pending;
    // Keys that fit none of the groups below are skipped without a look at their address, so only
    // a key that would be listed can fail the list.
    for (const api::LockerKey& key : item.keys.value_or(std::vector<api::LockerKey>{})) {
        // A key may stand in two groups (an owner still pending); both list it.
        if (holdsOwner(key.itemAcls)) {
            owners.push_back(recipientOfKey(key, Type::owner, isOwner));
        }
        // Rights must be present here: an accepted key without an access list gets no row, while a
        // pending key is listed whatever its rights.
        if (key.status == api::LockerStatus::accepted && key.itemAcls &&
            !holdsOwner(key.itemAcls)) {
            accepted.push_back(recipientOfKey(key, Type::acceptedB2BorB2C, isOwner));
        }
        if (key.status == api::LockerStatus::pending) {
            pending.push_back(recipientOfKey(key, Type::pendingExistingB2BorB2C, isOwner));
        }
    }
    Recipients invited;
    // An invitation's rights are not looked at, so it stays in the last group.
    for (const api::PendingShare& share :
         item.pendingShares.value_or(std::vector<api::PendingShare>{})) {
        invited.push_back({share.email, share.identityKeyID, Type::pendingNewB2CUser, isOwner});
    }
    // Each group is sorted before joining, so the order by address never mixes groups. Owner o,
    // accepted z and b, pending a and the user give o, the user, b, z, a.
    for (Recipients* group : {&owners, &accepted, &pending, &invited}) {
        sortByRecipientEmail(*group);
    }
    Recipients list = std::move(owners);
    // The user's row always follows the owners, even when the user is one; the type then says so.
    // `owners` has been moved into `list`, so the loop below leaves it out.
    list.push_back({*item.itemKey.email, item.itemKey.identityKeyId,
                    isOwner ? Type::currentUserIsOwner : Type::currentUser, isOwner});
    for (Recipients* group : {&accepted, &pending, &invited}) {
        list.insert(list.end(), group->begin(), group->end());
    }
    return list;
}

}  // namespace cofferix
