/*
 * Builds the API client's object graph and stores it in the dependency set under interface types.
 * The order follows the needs: the error handler takes the state listener service, the request
 * service takes the executor and the error handler, and the components take the request service.
 * Dependencies are fetched through resolved(), so a store moved ahead of what it needs ends the
 * process here instead of passing on a null pointer.
 */
#include "api/components/CofferixAPIDependencyModule.h"

#include <QtGlobal>
#include <string>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "api/ApiBaseURLs.h"
#include "api/NetworkSession.h"
#include "api/components/EcpSettingsApiComponent.h"
#include "api/components/IdentitiesApiComponent.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "api/components/UsersApiComponent.h"
#include "common/device/BundleInformation.h"
#include "foundation/DependencySet.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/keychain/KeychainStringStore.h"

namespace cofferix {

namespace {

// The resolver's rule: an entry asked for before it is registered is a wiring fault.
template <class T>
std::shared_ptr<T> resolved(const DependencySet& set) {
    auto object = set.resolve<T>();
    if (!object) {
        // qFatal ends the process, so the return is reached only with an object. The std::string
        // supplies the null-terminated text "%s" needs, and as a temporary it lives until the call
        // is over.
        qFatal("No dependency registered for \"%s\"", std::string(ServiceName<T>::value).c_str());
    }
    return object;
}

}  // namespace

void CofferixAPIDependencyModule::registerModule(DependencySet& set,
                                                 std::shared_ptr<CrashReporting> crashReporter) {
    // The listener service is the one entry this method needs and doesn't store itself. Treat
    // crashReporter as empty after this statement, since it is moved from.
    set.store<APIErrorHandlerProtocol>(
        std::make_shared<APIErrorHandler>(resolved<UserAPIStateListenerServiceProtocol>(set),
                                          vexo::appLogger(), std::move(crashReporter)));

    // NetworkSession's manager has no cookie jar, cache or credential store on disk.
    set.store<APIRequestExecutorProtocol>(std::make_shared<APIRequestExecutor>(
        std::make_shared<NetworkSession>(caBundlePath()), KeychainStringStore::shared(),
        userAgent(*vexo::Bundle::main()), apiBaseURL()));

    set.store<APIServiceProtocol>(APIService::create(resolved<APIRequestExecutorProtocol>(set),
                                                     resolved<APIErrorHandlerProtocol>(set)));

    // The components depend on the request service and not on one another, so their order among
    // themselves is free as long as they come after it.
    set.store<ItemsApiComponentProtocol>(
        std::make_shared<ItemsApiComponent>(resolved<APIServiceProtocol>(set)));
    set.store<ShareApiComponentProtocol>(
        std::make_shared<ShareApiComponent>(resolved<APIServiceProtocol>(set)));
    set.store<UsersApiComponentProtocol>(
        std::make_shared<UsersApiComponent>(resolved<APIServiceProtocol>(set)));
    set.store<EcpUsersApiComponentProtocol>(
        std::make_shared<EcpUsersApiComponent>(resolved<APIServiceProtocol>(set)));
    // The toolbox signs the settings request. No clock is passed, so the component falls back on
    // the system clock.
    set.store<EcpSettingsApiComponentProtocol>(std::make_shared<EcpSettingsApiComponent>(
        resolved<APIServiceProtocol>(set), std::make_shared<const CryptoToolbox>()));
    set.store<IdentitiesApiComponentProtocol>(
        std::make_shared<IdentitiesApiComponent>(resolved<APIServiceProtocol>(set)));
}

}  // namespace cofferix
