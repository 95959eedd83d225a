/*
 * Connects identity creation to the application's services. One view model is built on first use
 * and then shared by each screen made here, so what it holds belongs to the process and not to a
 * screen.
 */
#include "identity/creation/ApplicationCreateIdentity.h"

#include "account/user/UserState.h"
#include "analytics/MarketingEvents.h"
#include "analytics/Tracker.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/unlock/KeyDerivationQueue.h"
#include "reachability/ReachabilityMonitor.h"
#include "shell/DialogPresenter.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

CreateIdentityViewModel& applicationCreateIdentityViewModel() {
    // Initialised once, at the first call, so the services it resolves must be registered by then.
    // The object is never deleted, and no destructor of it runs at exit.
    static CreateIdentityViewModel* const viewModel = [] {
        DependencyResolver& dependencies = dependencyResolver();
        std::shared_ptr<KeyDerivationQueue> derivations =
            dependencies.resolve<KeyDerivationQueue>();
        // Held weakly, so that a view model living until exit does not keep the user state alive.
        // Once that state is gone the notification does nothing.
        const std::weak_ptr<UserState> userState = dependencies.resolve<UserState>();
        return new CreateIdentityViewModel(CreateIdentityCollaborators{
            dependencies.resolve<APIServiceProtocol>(), PersistentStorage::shared(), nullptr,
            derivations ? derivations : KeyDerivationQueue::shared(),
            [] {
                // Only words a failure; a monitor that cannot be made counts as connected.
                std::error_code error;
                const auto monitor = reachability::ReachabilityMonitor::shared(error);
                return !monitor || monitor->isReachable();
            },
            [userState] {
                if (const auto state = userState.lock()) {
                    state->notifyUserBecameReady();
                }
            },
            [](const QString& name) { sendMarketingEvent(name); },
            [](const TrackableEvent& event) { Tracker::trackEvent(event); }});
    }();
    return *viewModel;
}

QWidget* makeCreateIdentityFlow(
    std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb) {
    // Unlike the view model's services, the dialog presenter is looked up anew for each screen.
    ScreenCollaborators collaborators{
        dependencyResolver().resolve<DialogPresenter>(),
        [](const TrackableEvent& event) { Tracker::trackEvent(event); },
        std::move(leaveClickBreadcrumb), nullptr};
    // Created without a parent, so the caller has to take ownership of the widget.
    return new CreateIdentityFlowViewController(
        applicationCreateIdentityViewModel(), std::move(collaborators),
        [](const QString& name) { sendMarketingEvent(name); });
}

}  // namespace cofferix
