#include "account/AccountStateModule.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "account/token/VaultTokenService.h"
#include "account/user/UserService.h"
#include "account/user/UserState.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "foundation/DependencySet.h"
#include "shell/DialogPresenter.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

void AccountStateModule::registerModule(DependencySet& set,
                                        std::shared_ptr<CXCoreClientProtocol> coreClient) {
    registerSubscriptionStatus(set);
    registerUserService(set);
    registerVaultTokenService(set, std::move(coreClient));
}

void AccountStateModule::registerSubscriptionStatus(DependencySet& set) {
    const auto api = set.resolve<APIServiceProtocol>();
    if (!api) {
        qFatal("The subscription status needs the API client registered before it");
    }
    set.store<SubscriptionStatusServiceProtocol>(
        SubscriptionStatusService::create(api, PersistentStorage::shared(), vexo::appLogger()));
}

void AccountStateModule::registerUserService(DependencySet& set) {
    auto& keychain = KeychainStringStore::shared();
    const auto& settings = PersistentStorage::shared();
    vexo::Logger& logger = vexo::appLogger();
    const auto api = set.resolve<APIServiceProtocol>();
    const auto subscriptions = set.resolve<SubscriptionStatusServiceProtocol>();
    const auto folderItems = set.resolve<FolderItemsStorageProtocol>();
    const auto dialogs = set.resolve<DialogPresenter>();
    if (!api || !subscriptions || !folderItems || !dialogs) {
        qFatal(
            "The account state needs the API client, the subscription status, the folder items "
            "store and the dialog presenter registered before it");
    }
    // The user state is made after the user service it drives; the service reaches it later.
    const auto userState = std::make_shared<std::weak_ptr<UserState>>();
    const std::shared_ptr<UserServiceProtocol> userService =
        UserService::create({api, subscriptions, folderItems, settings, &keychain,
                             [userState] {
                                 if (const auto state = userState->lock()) {
                                     state->notifyUserBecameReady();
                                 }
                             }},
                            logger);
    set.store<UserServiceProtocol>(userService);
    const auto state =
        std::make_shared<UserState>(userService, dialogs, settings, keychain, logger);
    *userState = state;
    set.store<UserState>(state);
}

void AccountStateModule::registerVaultTokenService(
    DependencySet& set, std::shared_ptr<CXCoreClientProtocol> coreClient) {
    const auto api = set.resolve<APIServiceProtocol>();
    const auto errorHandler = set.resolve<APIErrorHandlerProtocol>();
    if (!api || !errorHandler) {
        qFatal("The vault token service needs the API client registered before it");
    }
    set.store<VaultTokenService>(VaultTokenService::create(
        api, *errorHandler, std::move(coreClient), KeychainStringStore::shared()));
}

}  // namespace cofferix
