#pragma once

#include <memory>
#include <string>

#include "api/APIService.h"
#include "api/records/StorageValue.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The user's server-side values by key. Answers come on the main queue; each outcome is logged
// as "Storage request: <path> ..." (success, failure, or a body that is no StorageValue, which
// fails with CommonError jsonParsingFailed). The streams hold the component weakly.
class StorageValuesApiComponentProtocol {
public:
    virtual ~StorageValuesApiComponentProtocol() = default;
    virtual rx::Observable<api::StorageValue> saveStorageValue(api::StorageValueKey key,
                                                               const std::string& value) = 0;
    virtual rx::Observable<api::StorageValue> loadStorageValue(api::StorageValueKey key) = 0;
};

class StorageValuesApiComponent final
    : public StorageValuesApiComponentProtocol,
      public std::enable_shared_from_this<StorageValuesApiComponent> {
public:
    StorageValuesApiComponent(std::shared_ptr<APIServiceProtocol> apiService, vexo::Logger& logger);

    rx::Observable<api::StorageValue> saveStorageValue(api::StorageValueKey key,
                                                       const std::string& value) override;
    rx::Observable<api::StorageValue> loadStorageValue(api::StorageValueKey key) override;

    const std::shared_ptr<APIServiceProtocol>& apiService() const { return m_apiService; }

private:
    rx::Observable<api::StorageValue> requestFor(ApiRequest request);

    const std::shared_ptr<APIServiceProtocol> m_apiService;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, StorageValuesApiComponentProtocol);
