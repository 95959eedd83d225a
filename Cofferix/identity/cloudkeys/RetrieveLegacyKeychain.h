#pragma once

#include <memory>

#include "account/records/User.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class KeychainApiComponentProtocol;

class RetrieveLegacyKeychainProtocol {
public:
    virtual ~RetrieveLegacyKeychainProtocol() = default;
    // The first active legacy keychain of the user, in the order received, on the main queue;
    // keychainNotFound when none is, else the request's error.
    virtual rx::Observable<User::Keychain> retrieveLegacyKeyChain() = 0;
};

class RetrieveLegacyKeychain final : public RetrieveLegacyKeychainProtocol {
public:
    RetrieveLegacyKeychain(std::shared_ptr<KeychainApiComponentProtocol> keychainAPI,
                           vexo::Logger& logger);

    rx::Observable<User::Keychain> retrieveLegacyKeyChain() override;

private:
    const std::shared_ptr<KeychainApiComponentProtocol> m_keychainAPI;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, RetrieveLegacyKeychainProtocol);
