#pragma once

#include <memory>
#include <vector>

#include "account/records/User.h"
#include "api/APIService.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The signed-in user's active legacy keychains.
class KeychainApiComponentProtocol {
public:
    virtual ~KeychainApiComponentProtocol() = default;
    // One list (an empty one too) on the main queue; a body that does not read logs "Failed to
    // parse Identity items from JSON" and fails with CommonError failedToDecode. The stream
    // holds the component weakly: once it is gone a subscription sends and emits nothing.
    virtual rx::Observable<std::vector<User::Keychain>> getUserKeychains() = 0;
};

class KeychainApiComponent final : public KeychainApiComponentProtocol,
                                   public std::enable_shared_from_this<KeychainApiComponent> {
public:
    KeychainApiComponent(std::shared_ptr<APIServiceProtocol> apiService, vexo::Logger& logger);

    rx::Observable<std::vector<User::Keychain>> getUserKeychains() override;

    const std::shared_ptr<APIServiceProtocol>& apiService() const { return m_apiService; }

private:
    const std::shared_ptr<APIServiceProtocol> m_apiService;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, KeychainApiComponentProtocol);
