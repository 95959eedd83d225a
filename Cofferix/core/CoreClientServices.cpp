#include "core/CoreClientServices.h"

#include "core/CXCoreClient.h"
#include "foundation/DependencySet.h"

namespace cofferix {

void registerCoreClientServices(DependencySet& set) {
    const std::shared_ptr<CXCoreClientProtocol> client = std::make_shared<CXCoreClient>();
    set.store<CXCoreClientProtocol>(client);
    set.store<CXCoreAccountService>(std::make_shared<CXCoreAccountService>(client));
    set.store<CXCoreQuotaService>(std::make_shared<CXCoreQuotaService>(client));
}

}  // namespace cofferix
