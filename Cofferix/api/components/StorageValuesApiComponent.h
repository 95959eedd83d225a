#pragma once

#include <memory>
#include <optional>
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
    // The same for a key the service knows only as text (the service stores opaque keys).
    virtual rx::Observable<api::StorageValue> saveStorageValue(const std::string& rawKey,
                                                               const std::string& value) = 0;
    virtual rx::Observable<api::StorageValue> loadStorageValue(const std::string& rawKey) = 0;
    // The value, or none when the service answers that the key is not stored (404), logged at
    // info level only: a form a client writes only later is routinely missing. Every other
    // outcome as loadStorageValue.
    virtual rx::Observable<std::optional<api::StorageValue>> loadStoredValue(
        const std::string& rawKey) = 0;
    // Every entry of the user, in the service's order; a body that is no list of StorageValue
    // fails like a single value's.
    virtual rx::Observable<api::StorageValues> loadStorageValues() = 0;
};

class StorageValuesApiComponent final
    : public StorageValuesApiComponentProtocol,
      public std::enable_shared_from_this<StorageValuesApiComponent> {
public:
    StorageValuesApiComponent(std::shared_ptr<APIServiceProtocol> apiService, vexo::Logger& logger);

    rx::Observable<api::StorageValue> saveStorageValue(api::StorageValueKey key,
                                                       const std::string& value) override;
    rx::Observable<api::StorageValue> loadStorageValue(api::StorageValueKey key) override;
    rx::Observable<api::StorageValue> saveStorageValue(const std::string& rawKey,
                                                       const std::string& value) override;
    rx::Observable<api::StorageValue> loadStorageValue(const std::string& rawKey) override;
    rx::Observable<std::optional<api::StorageValue>> loadStoredValue(
        const std::string& rawKey) override;
    rx::Observable<api::StorageValues> loadStorageValues() override;

    const std::shared_ptr<APIServiceProtocol>& apiService() const { return m_apiService; }

private:
    // Out is Record, or std::optional<Record> where a key that is not stored gives none.
    template <class Record, class Out = Record>
    rx::Observable<Out> requestFor(ApiRequest request);

    const std::shared_ptr<APIServiceProtocol> m_apiService;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, StorageValuesApiComponentProtocol);
