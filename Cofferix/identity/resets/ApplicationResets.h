#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace cofferix {

class ResetMasterPasswordViewModel;
class ResetRecoveryKeyViewModel;

using ClickBreadcrumb = std::function<void(const QString& control, const QString& screen)>;

// The application's two reset view models, made once at launch from the dependency set (request
// service, recovery-key decryption, unlock chain, derivation queue, user state), the shared
// settings, the process's reachability monitor and the analytics. GUI thread.
std::shared_ptr<ResetMasterPasswordViewModel> makeApplicationResetMasterPasswordViewModel();
std::shared_ptr<ResetRecoveryKeyViewModel> makeApplicationResetRecoveryKeyViewModel();

// The reset's screens with the dependency set's dialogs and the analytics; each returned widget
// is new and unparented, and its view model outlives it.
QWidget* makeResetMasterPasswordFlow(ResetMasterPasswordViewModel& viewModel,
                                     ClickBreadcrumb breadcrumb);
QWidget* makeResetMasterPasswordWindow(ResetMasterPasswordViewModel& viewModel,
                                       ClickBreadcrumb breadcrumb);
QWidget* makeResetRecoveryKeyWindow(ResetRecoveryKeyViewModel& viewModel,
                                    ClickBreadcrumb breadcrumb);

}  // namespace cofferix
