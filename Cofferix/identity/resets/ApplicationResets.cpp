/*
 * Connects the two reset view models and their screens to the application's services. The view
 * models get their services from the dependency resolver and the shared settings at the moment
 * they are made. The screens get a view model by reference, together with the dialogs, the
 * analytics callback and the caller's breadcrumb function. Nothing is kept here between calls: the
 * callers own what is returned.
 */
#include "identity/resets/ApplicationResets.h"

#include "account/user/UserState.h"
#include "analytics/Tracker.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "foundation/AppDependencies.h"
#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetMasterPasswordWindow.h"
#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/resets/ResetRecoveryKeyWindow.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "identity/unlock/SecretKeyDecryptionService.h"
#include "identity/unlock/Unlockable.h"
#include "reachability/ReachabilityMonitor.h"
#include "shell/DialogPresenter.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

// A resolver without a queue of its own falls back to the shared one, so key derivation still has
// a queue to run on.
std::shared_ptr<KeyDerivationQueue> derivationQueue() {
    std::shared_ptr<KeyDerivationQueue> queue = dependencyResolver().resolve<KeyDerivationQueue>();
    return queue ? queue : KeyDerivationQueue::shared();
}

// The callback holds the user state weakly: it does not keep the state alive, and it does nothing
// once the state is gone or if none was resolved.
std::function<void()> userBecameReady() {
    const std::weak_ptr<UserState> userState = dependencyResolver().resolve<UserState>();
    return [userState] {
        if (const auto state = userState.lock()) {
            state->notifyUserBecameReady();
        }
    };
}

// A plain function, so its address can serve as the tracking callback of the view models and the
// screens alike.
void track(const TrackableEvent& event) {
    Tracker::trackEvent(event);
}

// The dialog presenter is looked up for each screen made. It can be empty, and the recovery key
// screen then leaves out its alert.
ScreenCollaborators screenCollaborators(ClickBreadcrumb breadcrumb) {
    return {dependencyResolver().resolve<DialogPresenter>(), &track, std::move(breadcrumb),
            nullptr};
}

}  // namespace

std::shared_ptr<ResetMasterPasswordViewModel> makeApplicationResetMasterPasswordViewModel() {
    DependencyResolver& dependencies = dependencyResolver();
    // The collaborators are matched by position, so a new one must be added here in the same place
    // as in the struct.
    return std::make_shared<ResetMasterPasswordViewModel>(ResetMasterPasswordCollaborators{
        dependencies.resolve<APIServiceProtocol>(), PersistentStorage::shared(),
        dependencies.resolve<SecretKeyDecryptionServiceProtocol>(), nullptr, nullptr,
        derivationQueue(),
        [] {
            // Only words a failure; a monitor that cannot be made counts as connected.
            std::error_code error;
            // The monitor is asked for on each call, not captured at launch, so the answer
            // reflects the connection at that time. The error code is dropped because the pointer
            // alone decides: no monitor gives true, a monitor without a connection gives false.
            const auto monitor = reachability::ReachabilityMonitor::shared(error);
            return !monitor || monitor->isReachable();
        },
        userBecameReady(), &track});
}

// Differs from the master password reset in taking Unlockable in place of the decryption service,
// and in having no connection check.
std::shared_ptr<ResetRecoveryKeyViewModel> makeApplicationResetRecoveryKeyViewModel() {
    DependencyResolver& dependencies = dependencyResolver();
    return std::make_shared<ResetRecoveryKeyViewModel>(ResetRecoveryKeyCollaborators{
        dependencies.resolve<APIServiceProtocol>(), PersistentStorage::shared(),
        dependencies.resolve<Unlockable>(), nullptr, nullptr, derivationQueue(), userBecameReady(),
        &track});
}

QWidget* makeResetMasterPasswordFlow(ResetMasterPasswordViewModel& viewModel,
                                     ClickBreadcrumb breadcrumb) {
    return new ResetMasterPasswordFlowViewController(viewModel,
                                                     screenCollaborators(std::move(breadcrumb)));
}

// Unlike the other two screens, this window is also handed the shared settings.
QWidget* makeResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                                       ClickBreadcrumb breadcrumb) {
    return new ResetMasterPasswordWindow(viewModel, screenCollaborators(std::move(breadcrumb)),
                                         PersistentStorage::shared());
}

QWidget* makeResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel,
                                    ClickBreadcrumb breadcrumb) {
    return new ResetRecoveryKeyWindow(viewModel, screenCollaborators(std::move(breadcrumb)));
}

}  // namespace cofferix
