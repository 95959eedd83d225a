#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "storage/user/FolderItemsServiceProtocol.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class DependencySet;

// The cache of FolderItemsStorageProtocol over the folder items service. The list is immutable
// and swapped whole. Fetches are numbered: a response older than the one already stored (a slow
// answer overtaken by a newer fetch) reaches its completion but is not stored, so it cannot bring
// back an item that the newer answer no longer lists. Logs "Identity items successfully fetched,
// count - <n>" and "Failed to get identity items, error - <description>".
class FolderItemsStorageRepository final
    : public FolderItemsStorageProtocol,
      public std::enable_shared_from_this<FolderItemsStorageRepository> {
public:
    static std::shared_ptr<FolderItemsStorageRepository> create(
        std::shared_ptr<FolderItemsServiceProtocol> folderItemsService, vexo::Logger& logger);

    std::shared_ptr<const std::vector<api::LockerItem>> items() const override;
    std::shared_ptr<const std::vector<std::string>> undecodedItemIds() const override;
    std::optional<api::LockerItem> folderItem() const override;
    std::optional<api::LockerItem> item(std::string_view lockerId) const override;
    void fetchAndSaveToStorage(bool withDeletedItems, dispatch::Queue* dispatchQueue,
                               FolderItemsCompletion completion) override;
    void emptyItems() override;

private:
    struct Stored {
        std::vector<api::LockerItem> items;
        std::vector<std::string> undecodedItemIds;
        std::uint64_t fetch = 0;  // the number of the fetch it came from
    };

    FolderItemsStorageRepository(std::shared_ptr<FolderItemsServiceProtocol> folderItemsService,
                                 vexo::Logger& logger);
    std::shared_ptr<const Stored> stored() const;
    // Stores the response unless a newer fetch's is stored already.
    void store(const api::CofferixItems& response, std::uint64_t fetch);

    const std::shared_ptr<FolderItemsServiceProtocol> m_folderItemsService;
    vexo::Logger& m_logger;
    std::atomic<std::shared_ptr<const Stored>> m_stored;
    std::atomic<std::uint64_t> m_lastFetch{0};
};

// Makes the one repository of the program over the set's folder items service (registered
// before) and stores it under FolderItemsStorageProtocol.
void registerFolderItemsStorage(DependencySet& set);

}  // namespace cofferix
