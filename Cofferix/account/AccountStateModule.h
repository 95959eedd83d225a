#pragma once

#include <memory>

namespace cofferix {

class CXCoreClientProtocol;
class DependencySet;

// Puts the account's state into the dependency set: the subscription status service, the user
// service, the user state and the vault token service (registered as the renewal delegate of the
// set's error handler and of `coreClient`), each under its own name, in that order.
class AccountStateModule {
public:
    AccountStateModule() = delete;

    // Needs "APIServiceProtocol", "APIErrorHandlerProtocol", "FolderItemsStorageProtocol" and
    // "DialogPresenter" in the set (a wiring fault stops the process otherwise). Uses the shared
    // settings store and keychain store, and the application's logger.
    static void registerModule(DependencySet& set,
                               std::shared_ptr<CXCoreClientProtocol> coreClient);

    // The same in three steps, for a registration that puts each at its own place: the
    // subscription status service; the user service and the user state (after the first); the
    // vault token service.
    static void registerSubscriptionStatus(DependencySet& set);
    static void registerUserService(DependencySet& set);
    static void registerVaultTokenService(DependencySet& set,
                                          std::shared_ptr<CXCoreClientProtocol> coreClient);
};

}  // namespace cofferix
