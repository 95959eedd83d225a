/*
 * Builds the sign-in and sign-out services from what the dependency set already holds, then stores
 * them in the same set. The API client, the core client and the dialog presenter must be there
 * first; for the optional neighbours an empty result only leaves their step out. Each neighbour is
 * looked up once, during the call, so one that is registered afterwards is not picked up. Both
 * services share the API client, the core client, the notification centre's connection, the
 * settings, the keychain and the logger.
 */
#include "signin/SignInServices.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "account/user/UserService.h"
#include "account/user/UserState.h"
#include "analytics/Tracker.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "cloudsync/quota/CloudStorage.h"
#include "core/CXCoreClientProtocol.h"
#include "core/CoreClientServices.h"
#include "foundation/DependencySet.h"
#include "foundation/DeploymentConfig.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "shell/DialogPresenter.h"
#include "signin/LoginService.h"
#include "signin/LogoutService.h"
#include "signin/NotificationCenterConnectionPort.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

// Returns the sign-out step that drops the user's private data. The returned function shares
// ownership of the validator and the settings, and can be called again for a later sign-out
// because it only reads what it captured. The validator may be null; the settings may not, as the
// path without a validator uses them untested.
std::function<void()> forgetPrivateData(
    std::shared_ptr<PrivateKeyValidatorServiceProtocol> validator,
    std::shared_ptr<PersistentStorage> settings) {
    return [validator = std::move(validator), settings = std::move(settings)] {
        if (validator) {
            validator->removeCachedPrivateData();
            validator->removeUnlockRequests();
            return;
        }
        // With no validator to do the forgetting, the user's three objects are taken out of the
        // settings directly by setting each to null.
        settings->setUserSettings(nullptr);
        settings->setSyncMetadataStorage(nullptr);
        settings->setCloudFilesListHandler(nullptr);
    };
}

// Either function may be empty. Without anyLockerSyncing a sign-out never stops to ask; without
// enableReconcilerAnalytics that step is skipped.
void registerSignInServices(DependencySet& set, std::function<bool()> anyLockerSyncing,
                            std::function<void()> enableReconcilerAnalytics) {
    const auto api = set.resolve<APIServiceProtocol>();
    const auto core = set.resolve<CXCoreClientProtocol>();
    const auto dialogs = set.resolve<DialogPresenter>();
    // qFatal ends the program, so a wrong registration order shows at start-up and not at the
    // first sign-in.
    if (!api || !core || !dialogs) {
        qFatal("Sign-in needs the API client, the core client and the dialog presenter first");
    }
    const auto& settings = PersistentStorage::shared();
    const std::shared_ptr<UserState> userState = set.resolve<UserState>();
    const auto ncConnection = set.resolve<NotificationCenterConnectionPort>();
    // Stays empty when the set has no user state. Otherwise the callback holds the state weakly:
    // it does not prolong the state's life and does nothing once the state is gone.
    std::function<void()> notifyReady;
    if (userState) {
        notifyReady = [weak = std::weak_ptr<UserState>(userState)] {
            if (const auto state = weak.lock()) {
                state->notifyUserBecameReady();
            }
        };
    }
    std::function<void()> updateQuota;
    // Unlike the user state above, the cloud storage is captured strongly, so the login service
    // keeps it alive.
    if (const auto cloudStorage = set.resolve<CloudStorageProviding>()) {
        updateQuota = [cloudStorage] { cloudStorage->updateQuota(); };
    }
    // Designated initialisers must follow the order in which Collaborators declares its members.
    // refreshFeedbackState is not named and so stays empty, which means there is nothing to
    // refresh.
    set.store<LoginService>(LoginService::create(
        LoginService::Collaborators{.userService = set.resolve<UserServiceProtocol>(),
                                    .apiService = api,
                                    .ncConnectionService = ncConnection,
                                    .cxCoreInitializeService = core,
                                    .updateQuota = updateQuota,
                                    .settings = settings,
                                    .keychain = &KeychainStringStore::shared(),
                                    .crypto = std::make_shared<CryptoToolbox>(),
                                    .notifyUserBecameReady = notifyReady,
                                    .trackEvent = &Tracker::trackEvent,
                                    .siteBaseURL = DeploymentConfig::current().websiteBaseURL,
                                    .logger = &vexo::appLogger()}));

    // The validator is resolved here and fixed inside the returned function. If it is registered
    // after this call, sign-out keeps clearing the settings directly and never reaches it.
    const std::shared_ptr<LogoutService> logout =
        LogoutService::create(LogoutService::Collaborators{
            .apiService = api,
            .forgetPrivateData =
                forgetPrivateData(set.resolve<PrivateKeyValidatorServiceProtocol>(), settings),
            .ncConnectionService = ncConnection,
            .persistentStorage = settings,
            .keychain = &KeychainStringStore::shared(),
            .folderItemsStorage = set.resolve<FolderItemsStorageProtocol>(),
            .optionItemService = set.resolve<OptionItemService>(),
            .enableReconcilerAnalytics = std::move(enableReconcilerAnalytics),
            .settingsStorageService = set.resolve<SettingsStorageServiceProtocol>(),
            .userState = userState,
            .cxCoreDestroyService = core,
            .anyLockerSyncing = std::move(anyLockerSyncing),
            .dialogs = dialogs,
            .trackEvent = &Tracker::trackEvent,
            .logger = &vexo::appLogger()});
    // One object is stored under two names, so a delegate added through the port also hears of a
    // sign-out started through LogoutService.
    set.store<LogoutService>(logout);
    set.store<LogoutServicePort>(logout);
}

}  // namespace cofferix
