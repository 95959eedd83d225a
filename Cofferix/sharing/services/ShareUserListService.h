#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "foundation/ServiceName.h"
#include "rx/BehaviorRelay.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "sharing/records/ShareRecipient.h"

namespace cofferix {

class FolderItemsService;
class ShareMessagesSource;

// The cached folder items of the signed-in user and the recipients of each locker in them.
class ShareUserListServiceProtocol {
public:
    virtual ~ShareUserListServiceProtocol() = default;
    // The user's folder items, each list stored into the cache before it is passed on; a
    // failure leaves the cache as it was.
    virtual rx::Observable<std::vector<api::LockerItem>> fetchList() = 0;
    // fetchList() with a failure turned into an empty list.
    virtual rx::Observable<std::vector<api::LockerItem>> fetchListOrEmpty() = 0;
    // The recipients of `lockerId` for the cache now and after each write; userNotFound
    // without an id, noItems (and the end) when the cache lacks the locker.
    virtual rx::Observable<std::vector<api::ShareRecipient>> observeRecipients(
        const std::optional<std::string>& lockerId) = 0;
    // Whole lists only; read from any thread.
    virtual rx::BehaviorRelay<std::vector<api::LockerItem>>& cachedListData() = 0;
};

// One for the run: refreshed on the share events that remove, accept or reject a share and on
// every unlock of the secret key; the latest event's refresh wins.
class ShareUserListService final : public ShareUserListServiceProtocol,
                                   public std::enable_shared_from_this<ShareUserListService> {
public:
    // `unlocks` emits once per unlock of the secret key. Starts observing at once.
    static std::shared_ptr<ShareUserListService> create(
        std::shared_ptr<FolderItemsService> folderItemsService,
        std::shared_ptr<ShareMessagesSource> messages, rx::Observable<rx::Unit> unlocks);

    rx::Observable<std::vector<api::LockerItem>> fetchList() override;
    rx::Observable<std::vector<api::LockerItem>> fetchListOrEmpty() override;
    rx::Observable<std::vector<api::ShareRecipient>> observeRecipients(
        const std::optional<std::string>& lockerId) override;
    rx::BehaviorRelay<std::vector<api::LockerItem>>& cachedListData() override {
        return m_cachedListData;
    }

    // The recipients of the first item of `lockerId`; noItems without one.
    static std::vector<api::ShareRecipient> recipientsForLocker(
        const std::vector<api::LockerItem>& items, const std::string& lockerId);
    // The items whose id is `id`, letter case ignored as in every other lookup of an item.
    static std::vector<api::LockerItem> lockerItems(const std::vector<api::LockerItem>& items,
                                                    const std::string& id);
    // Owners, the user, accepted, waiting, invited; shareErrorCouldNotCreateAccessList when
    // the user's key or a listed key has no address.
    static std::vector<api::ShareRecipient> makeRecipients(const api::LockerItem& item);

private:
    ShareUserListService(std::shared_ptr<FolderItemsService> folderItemsService,
                         std::shared_ptr<ShareMessagesSource> messages,
                         rx::Observable<rx::Unit> unlocks);
    void startObserving();

    const std::shared_ptr<FolderItemsService> m_folderItemsService;
    const std::shared_ptr<ShareMessagesSource> m_messages;
    const rx::Observable<rx::Unit> m_unlocks;
    rx::BehaviorRelay<std::vector<api::LockerItem>> m_cachedListData{{}};
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareUserListServiceProtocol);
