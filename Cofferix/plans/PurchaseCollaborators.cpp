/*
 * Gathers the purchase screen's outside services from the application's own sources. The
 * activation pointer and the logger stay null, which their users read as the shared instance and
 * the application's logger.
 */
#include "plans/PurchaseCollaborators.h"

#include <QDesktopServices>

#include "account/subscription/SubscriptionStatusService.h"
#include "analytics/Tracker.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "shell/DialogPresenter.h"

namespace cofferix {

PurchaseCollaborators PurchaseCollaborators::application() {
    DependencyResolver& dependencies = dependencyResolver();
    PurchaseCollaborators collaborators;
    // The updater calls this service without a null check, whereas it tests the dialogs before
    // use.
    collaborators.updater.subscriptionService =
        dependencies.resolve<SubscriptionStatusServiceProtocol>();
    collaborators.updater.dialogs = dependencies.resolve<DialogPresenter>();
    collaborators.updater.track = [](const TrackableEvent& event) { Tracker::trackEvent(event); };
    collaborators.updater.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    collaborators.updater.websiteBaseURL = DeploymentConfig::current().websiteBaseURL;
    return collaborators;
}

}  // namespace cofferix
