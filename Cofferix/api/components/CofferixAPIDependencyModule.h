#pragma once

#include "api/APIErrorHandler.h"
#include "api/APIRequestExecutor.h"
#include "api/APIService.h"
#include "api/UserAPIStateListenerService.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class CrashReporting;
class DependencySet;

// Puts the API client into the dependency set: the error handler, the executor over the one
// HTTP session of the application's API calls, the request service and the six components
// over it, each under its interface's name, in that order.
class CofferixAPIDependencyModule {
public:
    CofferixAPIDependencyModule() = delete;

    // Needs "UserAPIStateListenerServiceProtocol" in the set (a wiring fault stops the process
    // otherwise). Every failed request is reported to `crashReporter` (the program's; none: not
    // reported). The session keeps nothing on disk (no cookie jar, cache or credential store)
    // and pins nothing.
    static void registerModule(DependencySet& set, std::shared_ptr<CrashReporting> crashReporter);
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, UserAPIStateListenerServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, APIErrorHandlerProtocol);
COFFERIX_SERVICE_NAME(cofferix, APIRequestExecutorProtocol);
COFFERIX_SERVICE_NAME(cofferix, APIServiceProtocol);
