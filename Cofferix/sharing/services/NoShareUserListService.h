#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "sharing/records/NoShareRecipient.h"

namespace cofferix {

class NoShareItemsApiComponentProtocol;
class PersistentStorage;

// One locker item as the stored user sees it, for the newer flow's recipient list.
class NoShareFolderItemsServiceProtocol {
public:
    virtual ~NoShareFolderItemsServiceProtocol() = default;
    // failedToDecryptUserRecents at once without a stored user uuid; noItems when the listing
    // lacks `itemId`.
    virtual rx::Observable<api::NoShareLockerItem> fetchItem(bool withSecrets,
                                                             const std::string& itemId) = 0;
};

// Holds no mutable state; safe from any thread.
class NoShareFolderItemsService final : public NoShareFolderItemsServiceProtocol {
public:
    NoShareFolderItemsService(std::shared_ptr<NoShareItemsApiComponentProtocol> itemsAPI,
                              std::shared_ptr<PersistentStorage> storage);

    rx::Observable<api::NoShareLockerItem> fetchItem(bool withSecrets,
                                                     const std::string& itemId) override;

private:
    const std::shared_ptr<NoShareItemsApiComponentProtocol> m_itemsAPI;
    const std::shared_ptr<PersistentStorage> m_storage;
};

// The newer flow's recipient list of one locker, fetched anew on every call.
class NoShareUserListServiceProtocol {
public:
    virtual ~NoShareUserListServiceProtocol() = default;
    // One list and the end; the request goes out once per subscription.
    virtual rx::Observable<std::vector<api::NoShareRecipient>> fetchUserList(
        const std::string& itemId) = 0;
};

class NoShareUserListService final : public NoShareUserListServiceProtocol {
public:
    explicit NoShareUserListService(
        std::shared_ptr<NoShareFolderItemsServiceProtocol> folderItemsService);

    rx::Observable<std::vector<api::NoShareRecipient>> fetchUserList(
        const std::string& itemId) override;

    // The first owner, the user, then the accepted, waiting and invited people, each group by
    // address; unknown (and no list) when the user's key or any key lacks an address, status
    // or rights.
    static std::vector<api::NoShareRecipient> makeRecipientList(const api::NoShareLockerItem& item);

private:
    const std::shared_ptr<NoShareFolderItemsServiceProtocol> m_folderItemsService;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NoShareFolderItemsServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, NoShareUserListServiceProtocol);
