#pragma once

#include <QString>
#include <functional>

#include "identity/screens/ScreenCollaborators.h"

class QWidget;

namespace cofferix {

class CreateIdentityViewModel;

// The application's identity-creation view model, made at first use from the dependency set
// (request service, user state, derivation queue), the shared settings, the process's
// reachability monitor and the analytics. GUI thread; lives for the whole run.
CreateIdentityViewModel& applicationCreateIdentityViewModel();

// The main window's identity-creation screen over that view model; the dialogs come from the
// dependency set. `leaveClickBreadcrumb` is the crash reports' (none: no breadcrumbs).
QWidget* makeCreateIdentityFlow(
    std::function<void(const QString& control, const QString& screen)> leaveClickBreadcrumb);

}  // namespace cofferix
