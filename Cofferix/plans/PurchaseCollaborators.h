#pragma once

#include <QString>
#include <functional>

#include "plans/SubscriptionInfoUpdater.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// What the purchase screen uses besides its views.
struct PurchaseCollaborators {
    SubscriptionInfoUpdater::Collaborators updater;
    // The crash reports' click breadcrumb: the control's title and the screen's name.
    std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb;
    // Null: the application's.
    vexo::Logger* logger = nullptr;

    // From the dependency set, the usage events, the desktop's URL opener and the configured
    // web site; no breadcrumbs and no sync timers until their owners hand theirs in.
    static PurchaseCollaborators application();
};

}  // namespace cofferix
