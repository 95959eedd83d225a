#include "core/CoreClientServices.h"

#include "foundation/DependencySet.h"

namespace cofferix {

void registerCoreClientServices(DependencySet& set) {
    const std::shared_ptr<CXCoreClientProtocol> client = set.require<CXCoreClientProtocol>();
    set.store<CXCoreAccountService>(std::make_shared<CXCoreAccountService>(client));
    set.store<CXCoreQuotaService>(std::make_shared<CXCoreQuotaService>(client));
}

void registerCoreLockerServices(DependencySet& set) {
    const std::shared_ptr<CXCoreClientProtocol> client = set.require<CXCoreClientProtocol>();
    set.store<CXCoreSyncService>(std::make_shared<CXCoreSyncService>(client));
    set.store<CXCoreCreateLockerService>(std::make_shared<CXCoreCreateLockerService>(client));
    set.store<CXCoreListFilesService>(std::make_shared<CXCoreListFilesService>(client));
}

}  // namespace cofferix
