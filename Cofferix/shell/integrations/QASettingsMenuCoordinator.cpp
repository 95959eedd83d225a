/*
 * Opens the environment switch from a hidden shortcut on the first main window. installShortcut()
 * ties the key to changeEnvironment(), which can also be called directly and does not look at the
 * enabled flag. Both members are QPointers, so they turn null when Qt deletes the shortcut or the
 * screen.
 */
#include "shell/integrations/QASettingsMenuCoordinator.h"

#include <QShortcut>

#include "foundation/AppDependencies.h"
#include "shell/DialogPresenter.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/integrations/ChangeEnvironmentViewController.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

bool qaSwitchBuilt() {
#ifdef COFFERIX_QA_SWITCH
    return true;
#else
    return false;
#endif
}

QASettingsMenuCoordinator::QASettingsMenuCoordinator(
    std::shared_ptr<MainWindowAccessProviderProtocol> mainWindowAccessProvider, bool enabled,
    QObject* parent)
    : QObject(parent),
      m_mainWindowAccessProvider(std::move(mainWindowAccessProvider)),
      m_enabled(enabled) {}

void QASettingsMenuCoordinator::installShortcut() {
    MainWindow* window = m_mainWindowAccessProvider->firstMainWindow();
    // A second QShortcut with the same keys in one window would make the sequence ambiguous, and
    // Qt would then emit activatedAmbiguously instead of activated.
    if (!m_enabled || !window || m_shortcut) {
        return;
    }
    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E), window);
    m_shortcut->setObjectName(QStringLiteral("qaEnvironmentShortcut"));
    connect(m_shortcut, &QShortcut::activated, this, &QASettingsMenuCoordinator::changeEnvironment);
}

void QASettingsMenuCoordinator::changeEnvironment() {
    MainWindow* window = m_mainWindowAccessProvider->firstMainWindow();
    // A screen that is still there blocks a second one.
    if (!window || m_presented) {
        return;
    }
    auto* screen = new ChangeEnvironmentViewController(
        {dependencyResolver().resolve<LogoutServicePort>(),
         dependencyResolver().resolve<DialogPresenter>(), PersistentStorage::shared(),
         AppConfiguration::environment(), nullptr},
        window);
    // Closing deletes the screen, which clears m_presented and lets the switch open again.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    m_presented = screen;
    screen->show();
}

}  // namespace cofferix
