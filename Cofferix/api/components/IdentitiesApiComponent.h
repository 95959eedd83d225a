#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/APIService.h"
#include "api/records/IdentitiesTrustKeys.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// The trust keys of other users' identities by their addresses (in the GET query, the service's
// protocol). The answer is decoded as a whole: one element that does not read fails it.
class IdentitiesApiComponentProtocol {
public:
    virtual ~IdentitiesApiComponentProtocol() = default;
    virtual rx::Observable<std::vector<api::IdentitiesTrustKeysResponse>> fetchTrustKeys(
        const std::vector<std::string>& emails, dispatch::Queue* queue) = 0;
};

class IdentitiesApiComponent final : public IdentitiesApiComponentProtocol {
public:
    explicit IdentitiesApiComponent(std::shared_ptr<APIServiceProtocol> apiClient)
        : m_apiClient(std::move(apiClient)) {}

    rx::Observable<std::vector<api::IdentitiesTrustKeysResponse>> fetchTrustKeys(
        const std::vector<std::string>& emails, dispatch::Queue* queue) override;

    const std::shared_ptr<APIServiceProtocol>& apiClient() const { return m_apiClient; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiClient;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, IdentitiesApiComponentProtocol);
