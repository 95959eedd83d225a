#pragma once

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreQuotaService.h"
#include "core/CXCoreSessionServices.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class DependencySet;

// Stores the one core client over the process-wide interface object, then its account session
// and quota services over it, each under its own name, in that order.
void registerCoreClientServices(DependencySet& set);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreClientProtocol);
COFFERIX_SERVICE_NAME(cofferix, CXCoreAccountService);
COFFERIX_SERVICE_NAME(cofferix, CXCoreQuotaService);
