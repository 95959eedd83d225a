/*
 * Caches the last fetched response as an immutable snapshot behind an atomic shared pointer.
 * Readers load the pointer; writers build a new snapshot and swap it in, trying again when another
 * writer was faster. Each fetch draws a number from a counter and its snapshot carries that
 * number, which keeps late responses from replacing newer ones. Emptying the cache uses the same
 * numbers to shut out fetches already under way.
 */
#include "storage/user/FolderItemsStorageRepository.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <utility>

#include "VexoLogger/Logger.h"
#include "common/ErrorText.h"
#include "foundation/DependencySet.h"

namespace cofferix {
namespace {

bool isRootFolder(const api::LockerItem& item) {
    return item.type == "folder" && !item.itemKey.folderId;
}

}  // namespace

// Starting with an empty snapshot means stored() never gives null, so readers use the result
// unchecked.
FolderItemsStorageRepository::FolderItemsStorageRepository(
    std::shared_ptr<FolderItemsServiceProtocol> folderItemsService, vexo::Logger& logger)
    : m_folderItemsService(std::move(folderItemsService)),
      m_logger(logger),
      m_stored(std::make_shared<const Stored>()) {}

std::shared_ptr<FolderItemsStorageRepository> FolderItemsStorageRepository::create(
    std::shared_ptr<FolderItemsServiceProtocol> folderItemsService, vexo::Logger& logger) {
    return std::shared_ptr<FolderItemsStorageRepository>(
        new FolderItemsStorageRepository(std::move(folderItemsService), logger));
}

std::shared_ptr<const FolderItemsStorageRepository::Stored> FolderItemsStorageRepository::stored()
    const {
    return m_stored.load(std::memory_order_acquire);
}

std::shared_ptr<const std::vector<api::LockerItem>> FolderItemsStorageRepository::items() const {
    auto current = stored();
    // The returned pointer aims at the vector but shares ownership of the whole snapshot, so it
    // stays valid and unchanged after a later swap.
    return {current, &current->items};
}

std::shared_ptr<const std::vector<std::string>> FolderItemsStorageRepository::undecodedItemIds()
    const {
    auto current = stored();
    return {current, &current->undecodedItemIds};
}

std::optional<api::LockerItem> FolderItemsStorageRepository::folderItem() const {
    const auto current = stored();
    for (const api::LockerItem& item : current->items) {
        if (isRootFolder(item)) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<api::LockerItem> FolderItemsStorageRepository::item(std::string_view lockerId) const {
    // Both sides are lowered before the comparison, so "AB12" finds an item with the id "ab12".
    const QString wanted =
        QString::fromUtf8(lockerId.data(), static_cast<int>(lockerId.size())).toLower();
    const auto current = stored();
    for (const api::LockerItem& item : current->items) {
        if (QString::fromStdString(item.id).toLower() == wanted) {
            return item;
        }
    }
    return std::nullopt;
}

void FolderItemsStorageRepository::fetchAndSaveToStorage(bool withDeletedItems,
                                                         dispatch::Queue* dispatchQueue,
                                                         FolderItemsCompletion completion) {
    // fetch_add() gives the old count, so with the counter at 4 this fetch is number 5 and the
    // counter now reads 5. emptyItems() depends on the counter being the highest number issued.
    const std::uint64_t fetch = m_lastFetch.fetch_add(1, std::memory_order_acq_rel) + 1;
    // The success and error callbacks each hold a copy of finish, and all copies share this one
    // completion. An empty completion is allowed and skipped.
    auto done = std::make_shared<FolderItemsCompletion>(std::move(completion));
    const auto finish = [done](const FolderItemsResult& result) {
        if (*done) {
            (*done)(result);
        }
    };
    // The callbacks may run after the repository has gone, so they hold the logger itself and not
    // this. The logger must outlive every fetch.
    vexo::Logger* logger = &m_logger;
    // Not kept in a bag: a subscription lives until its response, so the completion still runs
    // when the repository has gone, and finished fetches leave nothing behind.
    m_folderItemsService->fetchItems(true, withDeletedItems, dispatchQueue)
        .subscribe(
            [weak = weak_from_this(), fetch, finish, logger](const api::CofferixItems& response) {
                // Storing comes before the completion, so a completion that reads items() does not
                // find the state from before this response. It receives the response even when
                // store() turned it down as outdated.
                if (const auto self = weak.lock()) {
                    self->store(response, fetch);
                }
                logger->info("Identity items successfully fetched, count - " +
                             std::to_string(response.items.size()));
                finish(response);
            },
            [finish, logger](rx::Error error) {
                logger->error("Failed to get identity items, error - " + errorText(error));
                finish(error);
            });
}

void FolderItemsStorageRepository::store(const api::CofferixItems& response, std::uint64_t fetch) {
    auto next =
        std::make_shared<const Stored>(Stored{response.items, response.undecodedItemIds, fetch});
    auto current = stored();
    do {
        // With fetches 1 and 2 under way and 2 answered first, the snapshot carries 2 and response
        // 1 is dropped here. A failed exchange reloads current, so the check runs again against
        // whatever was stored meanwhile.
        if (current->fetch >= fetch) {
            return;
        }
    } while (!m_stored.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void FolderItemsStorageRepository::emptyItems() {
    const std::uint64_t issued = m_lastFetch.load(std::memory_order_acquire);
    auto current = stored();
    std::shared_ptr<const Stored> next;
    do {
        // With 5 fetches issued, the empty snapshot carries 5: responses 1 to 5 are then dropped
        // and 6 is stored. The maximum keeps the number from falling when a fetch started after
        // the counter was read has already stored its response.
        next = std::make_shared<const Stored>(Stored{{}, {}, std::max(current->fetch, issued)});
    } while (!m_stored.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

// The service must be registered in the set before this call; qFatal() ends the process otherwise.
void registerFolderItemsStorage(DependencySet& set) {
    auto service = set.resolve<FolderItemsServiceProtocol>();
    if (!service) {
        qFatal("No dependency registered for \"FolderItemsServiceProtocol\"");
    }
    set.store<FolderItemsStorageProtocol>(
        FolderItemsStorageRepository::create(std::move(service), vexo::appLogger()));
}

}  // namespace cofferix
