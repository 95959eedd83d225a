/*
 * Builds the tray from the environment's functions and services and wires its parts together. The
 * popover controller gets closures for access, alerts and tracking; the helper gets a set of
 * sources built from the same environment, plus bare pointers to the view model, controller, icon,
 * popover and window mode, all owned here. Entries missing from the environment are passed on
 * empty or left unset, and their users test them before calling. Construction only connects the
 * parts: setUp() on the helper registers the listeners and draws the first icon.
 */
#include "shell/tray/TrayBarApp.h"

#include "account/user/UserState.h"
#include "common/CommonError.h"
#include "dispatch/MainQueue.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "shell/DialogPresenter.h"
#include "shell/MainViewModel.h"
#include "shell/tray/TrayWidgets.h"
#include "storage/user/SecretKeyGate.h"
#include "uikit/alerts/AlertContents.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// Only the application's own error has a text for users; any other failure reads as unknown.
QString failureText(const std::exception_ptr& error) {
    // Rethrowing is the only way to reach the type behind an exception_ptr. A null pointer throws
    // nothing and falls through to the unknown text, as does any foreign exception.
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const CommonError& failure) {
        return failure.errorDescription();
    } catch (...) {
    }
    return CommonError::unknown().errorDescription();
}

void addUserStateListeners(TraySources& sources, const std::shared_ptr<UserState>& userState) {
    if (!userState) {
        return;
    }
    // Each closure holds its own shared reference, so the user state stays alive as long as the
    // sources that can register on it.
    sources.addLogoutListener = [userState](std::function<void()> listener) {
        userState->userLogoutListeners.push_back(std::move(listener));
    };
    sources.addLockListener = [userState](std::function<void()> listener) {
        userState->lockLockerActionListeners.push_back(std::move(listener));
    };
}

// The key requests answer on the main queue; the locker list is reloaded with the key.
void addUnlockedSources(TraySources& sources, const TrayBarAppEnvironment& environment) {
    // Without a gate the source stays empty, and the helper then skips both its state request and
    // the locker reload.
    if (const auto gate = environment.keyGate) {
        sources.requestSecretKey = [gate](std::function<void(const CXSecretBytes&)> completion) {
            gate->requestSecretKey(dispatch::main(), std::move(completion));
        };
    }
    sources.currentUserId = environment.currentUserId;
    if (const auto lockers = environment.userLockers) {
        sources.reloadLockers = [lockers](const QString& userId, const CXSecretBytes& key) {
            lockers->reload(userId, key);
        };
    }
    sources.removeUnlockScreen = environment.removeUnlockScreen;
}

// The popover's wrong-password alert: the error's text over the kit's subtitle, "try again" and
// the forgot button.
uikit::AlertInformationDataProviding trayWrongPasswordAlert(
    const uikit::WrongPasswordAlertContent& content) {
    // The order matters: title, subtitle, first button, second button. The forgot title comes
    // second because the handler treats the second button as "forgot"; when the content has none,
    // the localized default is used.
    return {failureText(content.error), content.subtitle, content.tryAgainButtonTitle,
            content.forgotButtonTitle.value_or(
                uikit::localizedString(QStringLiteral("forgot_password_button_title")))};
}

}  // namespace

// Adapts a plain function to the port the helper expects; an empty function makes the request do
// nothing.
class TrayBarApp::WindowMode : public AppModePort {
public:
    explicit WindowMode(std::function<void()> show) : m_show(std::move(show)) {}
    void showMainApp() override {
        if (m_show) {
            m_show();
        }
    }

private:
    std::function<void()> m_show;
};

// The inactivity service is borrowed from the main view model: the shared pointer's deleter is
// empty, so dropping it frees nothing. The main view model must therefore outlive this object,
// whose destructor uses it too.
TrayBarApp::TrayBarApp(MainViewModel& mainViewModel, TrayBarAppEnvironment environment)
    : m_mainViewModel(mainViewModel),
      m_dialogs(std::move(environment.dialogs)),
      m_viewModel(std::make_unique<TrayBarViewModel>(
          environment.unlock,
          std::shared_ptr<InactivityServiceProtocol>(mainViewModel.inactivityService(),
                                                     [](InactivityServiceProtocol*) {}))),
      m_windowMode(std::make_unique<WindowMode>(environment.showMainWindow)) {
    m_viewModel->delegates().add(&m_mainViewModel);
    const auto signedIn = environment.signedIn;
    const auto hasSecretKey = environment.hasSecretKey;
    TrayPopoverCollaborators collaborators;
    collaborators.access = [signedIn, hasSecretKey] {
        TrayAccess access;
        // An absent function counts as "no", so with no signedIn function hasKey is false as well.
        access.signedIn = signedIn && signedIn();
        // The keychain is asked only for a signed-in user.
        access.hasKey = access.signedIn && hasSecretKey && hasSecretKey();
        return access;
    };
    collaborators.terminate = environment.terminate;
    collaborators.cloudLockersState = environment.cloudLockersSyncState;
    collaborators.track = environment.track;
    collaborators.showWrongPasswordAlert = [this](const uikit::WrongPasswordAlertContent& alert,
                                                  std::function<void()> forgot) {
        if (!m_dialogs) {
            return;
        }
        m_dialogs->showAlert(
            trayWrongPasswordAlert(alert),
            [forgot = std::move(forgot)](DialogPresenter::AlertButton button) {
                // The first button only dismisses the alert; forgot runs for the second one, if it
                // was given.
                if (button == DialogPresenter::AlertButton::second && forgot) {
                    forgot();
                }
            },
            m_popover.get());
    };
    // The controller is made first because the popover takes it by reference. The alert closure
    // reads m_popover only when called, by which time it has been set.
    m_controller = std::make_unique<TrayBarPopoverController>(std::move(collaborators));
    m_popover =
        std::make_unique<TrayPopoverWindow>(*m_controller, environment.leaveClickBreadcrumb);
    m_statusItem = QtStatusItem::makeIfAvailable();

    TraySources sources;
    sources.hasSecretKey = hasSecretKey;
    sources.hasMainWindow = environment.hasMainWindow;
    sources.versionText = environment.versionText;
    sources.cloudLockersSyncState = environment.cloudLockersSyncState;
    sources.addSyncStateListener = environment.addSyncStateListener;
    addUserStateListeners(sources, environment.userState);
    addUnlockedSources(sources, environment);
    m_helper = std::make_unique<TrayBarAppHelper>(m_viewModel.get(), m_controller.get(), sources);
    // May pass null when there is no tray; the helper then skips icon work. These setters must run
    // before setUp(), which installs the activation handler only on an icon it already has.
    m_helper->setStatusItem(m_statusItem.get());
    m_helper->setPopover(m_popover.get());
    m_helper->setAppMode(m_windowMode.get());
    m_helper->setTerminate(environment.terminate);
}

TrayBarApp::~TrayBarApp() {
    // The helper goes first because it holds bare pointers to the other parts. Steps still queued
    // on the main queue then find their guard null and do nothing.
    m_helper.reset();
    m_viewModel->delegates().remove(&m_mainViewModel);
}

}  // namespace cofferix
