#pragma once

#include <memory>
#include <optional>

#include "api/records/LockerItem.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class DependencySet;
class FolderItemsStorageProtocol;

// Which stored item is the organisation's root folder item, owned by the organisations area.
// Safe from any thread.
class RootFolderServicePort {
public:
    virtual ~RootFolderServicePort() = default;
    // None when no root folder item is stored.
    virtual std::optional<api::LockerItem> rootFolderItem() const = 0;
};

// Until the organisations area registers its own: the folder items cache's root folder item.
class FolderItemsRootFolder final : public RootFolderServicePort {
public:
    explicit FolderItemsRootFolder(std::shared_ptr<const FolderItemsStorageProtocol> folderItems)
        : m_folderItems(std::move(folderItems)) {}
    std::optional<api::LockerItem> rootFolderItem() const override;

private:
    const std::shared_ptr<const FolderItemsStorageProtocol> m_folderItems;
};

// Stores the default over the set's "FolderItemsStorageProtocol" (a wiring fault stops the
// process without it).
void registerRootFolderService(DependencySet& set);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, RootFolderServicePort);
