#pragma once

#include <memory>

#include "storage/user/FolderItemsServiceProtocol.h"

namespace cofferix {
class APIServiceProtocol;
class PersistentStorage;
}  // namespace cofferix

namespace userstoretest {

// The folder items service as the identity area builds it, for tests against the emulator: the
// filtered identity-items request for the current user's identity, decoded as the items
// response.
class ComponentFolderItemsService final : public cofferix::FolderItemsServiceProtocol {
public:
    ComponentFolderItemsService(std::shared_ptr<cofferix::APIServiceProtocol> apiClient,
                                std::shared_ptr<cofferix::PersistentStorage> storage)
        : m_apiClient(std::move(apiClient)), m_storage(std::move(storage)) {}

    rx::Observable<api::CofferixItems> fetchItems(bool withSecrets, bool withDeleted,
                                                  dispatch::Queue* queue) override;

private:
    const std::shared_ptr<cofferix::APIServiceProtocol> m_apiClient;
    const std::shared_ptr<cofferix::PersistentStorage> m_storage;
};

}  // namespace userstoretest
