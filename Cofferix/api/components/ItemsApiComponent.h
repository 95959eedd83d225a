#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/APIService.h"
#include "api/records/LockerItem.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// The identity items of the signed-in user. Every call builds a cold stream that sends its one
// request per subscription; disposing cancels it. Immutable; safe from any thread.
class ItemsApiComponentProtocol {
public:
    virtual ~ItemsApiComponentProtocol() = default;
    // The first folder item whose id is `itemId` (secret members when asked for), on `queue`;
    // CommonError noItems when there is none, the reader's error for a body that does not read.
    virtual rx::Observable<api::LockerItem> getItem(bool withSecrets, const std::string& identityId,
                                                    dispatch::Queue* queue,
                                                    const std::string& itemId) = 0;
    // The identity's folder items in the order received; userNotFound at once, without a
    // request, when there is no identity id.
    virtual rx::Observable<std::vector<api::LockerItem>> getItems(
        const std::optional<std::string>& identityId, dispatch::Queue* queue) = 0;
};

class ItemsApiComponent final : public ItemsApiComponentProtocol {
public:
    explicit ItemsApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<api::LockerItem> getItem(bool withSecrets, const std::string& identityId,
                                            dispatch::Queue* queue,
                                            const std::string& itemId) override;
    rx::Observable<std::vector<api::LockerItem>> getItems(
        const std::optional<std::string>& identityId, dispatch::Queue* queue) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

// The share recipient list's twin: items that do not read are skipped, and the answer comes on
// the global background queue.
class NoShareItemsApiComponentProtocol {
public:
    virtual ~NoShareItemsApiComponentProtocol() = default;
    virtual rx::Observable<api::NoShareLockerItem> getItem(bool withSecrets,
                                                           const std::string& identityId,
                                                           const std::string& itemId) = 0;
};

class NoShareItemsApiComponent final : public NoShareItemsApiComponentProtocol {
public:
    explicit NoShareItemsApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<api::NoShareLockerItem> getItem(bool withSecrets, const std::string& identityId,
                                                   const std::string& itemId) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ItemsApiComponentProtocol);
COFFERIX_SERVICE_NAME(cofferix, NoShareItemsApiComponentProtocol);
