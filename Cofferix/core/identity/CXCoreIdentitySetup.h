#pragma once

#include <memory>

#include "core/identity/CXCoreAddB2BIdentityService.h"
#include "core/identity/CXCoreAddBaseIdentityService.h"
#include "core/identity/CXCoreIdentitySetupProtocol.h"
#include "core/identity/RootFolderServicePort.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class DependencySet;
class PersistentStorage;

// Decides which identities the core gets and in which order: always the user's own; for an
// organisation member then the organisation's, which the core takes only once the user's was
// added in the session. A member without a stored root folder item gets it made first (one error
// line names why when that fails). Fails with userNotFound (nobody stored) or rootFolderNotFound
// (a member whose root folder cannot be found or made; nothing is added), else as the two
// services do. A failed organisation step leaves the base identity added. Safe from any thread.
class CXCoreIdentitySetup final : public CXCoreIdentitySetupProtocol {
public:
    CXCoreIdentitySetup(std::shared_ptr<CXCoreAddBaseIdentityServiceProtocol> baseIdentityService,
                        std::shared_ptr<CXCoreAddB2BIdentityServiceProtocol> b2bIdentityService,
                        std::shared_ptr<RootFolderServicePort> rootFolderService,
                        std::shared_ptr<const PersistentStorage> persistanceStorage,
                        vexo::Logger& logger);

    rx::Observable<rx::Unit> setupIdentities(const CXSecretBytes& secretKey) override;

private:
    const std::shared_ptr<CXCoreAddBaseIdentityServiceProtocol> m_baseIdentityService;
    const std::shared_ptr<CXCoreAddB2BIdentityServiceProtocol> m_b2bIdentityService;
    const std::shared_ptr<RootFolderServicePort> m_rootFolderService;
    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
    vexo::Logger* const m_logger;
};

// Stores the base identity service, the B2B identity service and the set-up, in that order,
// each under its protocol, over the set's "CXCoreClientProtocol", "KeychainServiceProtocol" and
// "RootFolderServicePort" and the shared settings store (a wiring fault stops the process
// without them).
void registerIdentitySetup(DependencySet& set);

}  // namespace cofferix
