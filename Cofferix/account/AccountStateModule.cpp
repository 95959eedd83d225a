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
    auto& keychain = KeychainStringStore::shared();
    const auto& settings = PersistentStorage::shared();
    vexo::Logger& logger = vexo::appLogger();
    const auto api = set.resolve<APIServiceProtocol>();
    const auto errorHandler = set.resolve<APIErrorHandlerProtocol>();
    const auto folderItems = set.resolve<FolderItemsStorageProtocol>();
    const auto dialogs = set.resolve<DialogPresenter>();
    if (!api || !errorHandler || !folderItems || !dialogs) {
        qFatal(
            "The account state needs the API client, the folder items store and the dialog "
            "presenter registered before it");
    }

    set.store<VaultTokenService>(
        VaultTokenService::create(api, *errorHandler, coreClient, keychain));
    const std::shared_ptr<SubscriptionStatusServiceProtocol> subscriptions =
        SubscriptionStatusService::create(api, settings, logger);
    set.store<SubscriptionStatusServiceProtocol>(subscriptions);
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

}  // namespace cofferix
