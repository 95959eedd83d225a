/*
 * Builds the application's seven menus, wires their items to actions and puts the same menus into
 * each window's bar. Most items are fixed at construction; Log out is recomputed when its menu
 * opens and again when triggered, and the Edit menu whenever the focused window changes.
 * makeApplicationMenu() assembles the collaborators from the registered services, after which
 * setMainMenu() publishes the result through a global pointer that does not own it. The View and
 * Go menus start empty and are refilled through the installed rebuild callbacks.
 */
#include "shell/menus/Menu.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "common/analytics/EventLabels.h"
#include "common/device/BundleInformation.h"
#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "identity/keychain/KeychainService.h"
#include "onboarding/OnboardingScreens.h"
#include "shell/DialogPresenter.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/updates/VexoUpdaterType.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Palette.h"

namespace cofferix {

namespace {

// Not owned. The destructor of the registered menu resets it, so it does not dangle after that
// menu is gone.
Menu* g_mainMenu = nullptr;

// The kit's palette is the same in every state; a disabled item must look switched off.
QPalette menuPalette() {
    // A copy of the application's palette at this moment: menus built earlier do not pick up a
    // palette set later.
    QPalette colors = QApplication::palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        colors.setColor(QPalette::Disabled, role, uikit::Palette::white40());
    }
    // No etched shadow, which would draw a second, light copy of the text.
    colors.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    return colors;
}

// The menu has no parent widget, so the returned pointer is its one owner, even after it is added
// to several bars.
std::unique_ptr<QMenu> makeMenu(const QString& title, const QString& objectName) {
    auto menu = std::make_unique<QMenu>(title);
    menu->setObjectName(objectName);
    menu->setPalette(menuPalette());
    return menu;
}

// The item belongs to `menu`. The default, empty sequence leaves it without a shortcut.
QAction* addItem(QMenu& menu, const QString& title, const QString& objectName,
                 const QKeySequence& shortcut = {}) {
    QAction* item = menu.addAction(title);
    item->setObjectName(objectName);
    item->setShortcut(shortcut);
    return item;
}

}  // namespace

// The Edit and Help menus are built from the member m_collaborators, as the parameter has been
// moved from by then. This needs m_collaborators to stay declared before the menus, since members
// are initialised in declaration order.
Menu::Menu(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_applicationMenu(makeMenu(QStringLiteral("Cofferix"), QStringLiteral("applicationMenu"))),
      m_fileMenu(makeMenu(QStringLiteral("File"), QStringLiteral("fileMenu"))),
      m_editMenu(std::make_unique<EditMenu>(m_collaborators.edit)),
      m_viewMenu(makeMenu(QStringLiteral("View"), QStringLiteral("viewMenu"))),
      m_goMenu(makeMenu(QStringLiteral("Go"), QStringLiteral("goMenu"))),
      m_windowMenu(makeMenu(QStringLiteral("Window"), QStringLiteral("windowMenu"))),
      m_helpMenu(std::make_unique<HelpMenu>(m_collaborators.help)) {
    // These two menus are not made by makeMenu(), so they get the palette here.
    m_editMenu->setPalette(menuPalette());
    m_helpMenu->setPalette(menuPalette());
    connect(addItem(*m_applicationMenu, QStringLiteral("About Cofferix"),
                    QStringLiteral("aboutMenuItem")),
            &QAction::triggered, this, &Menu::aboutPanelAction);
    connect(addItem(*m_applicationMenu, QStringLiteral("Check for Updates…"),
                    QStringLiteral("checkForUpdatesMenuItem")),
            &QAction::triggered, this, &Menu::checkForUpdates);
    m_applicationMenu->addSeparator();
    m_preferences =
        addItem(*m_applicationMenu, QStringLiteral("Preferences…"),
                QStringLiteral("preferencesMenuItem"), QKeySequence(QStringLiteral("Ctrl+,")));
    m_preferences->setEnabled(static_cast<bool>(m_collaborators.showPreferences));
    connect(m_preferences, &QAction::triggered, this, &Menu::showPreferences);
    m_applicationMenu->addSeparator();
    m_logOut = addItem(*m_applicationMenu, uikit::localizedString(QStringLiteral("log_out_item")),
                       QStringLiteral("logOutMenuItem"));
    connect(m_logOut, &QAction::triggered, this, &Menu::logOutAction);
    // Whether someone is signed in changes without the menu hearing of it: asked on each opening.
    connect(m_applicationMenu.get(), &QMenu::aboutToShow, this, &Menu::updateLogOutItem);
    // Sets the state for the time before the first opening.
    updateLogOutItem();
    connect(addItem(*m_applicationMenu, QStringLiteral("Quit Cofferix"),
                    QStringLiteral("quitMenuItem"), QKeySequence(QStringLiteral("Ctrl+Q"))),
            &QAction::triggered, this, &Menu::quitAction);

    connect(addItem(*m_fileMenu, QStringLiteral("Close Window"),
                    QStringLiteral("closeWindowMenuItem"), QKeySequence::Close),
            &QAction::triggered, this, [] {
                // There is no active window while another application is in front; the item then
                // does nothing.
                if (QWidget* window = QApplication::activeWindow()) {
                    window->close();
                }
            });

    // The browser fills these.
    m_viewMenu->menuAction()->setEnabled(false);
    m_goMenu->menuAction()->setEnabled(false);

    connect(addItem(*m_windowMenu, QStringLiteral("Minimize"), QStringLiteral("minimizeMenuItem"),
                    QKeySequence(QStringLiteral("Ctrl+M"))),
            &QAction::triggered, this, [] {
                if (QWidget* window = QApplication::activeWindow()) {
                    window->showMinimized();
                }
            });
    connect(addItem(*m_windowMenu, QStringLiteral("Zoom"), QStringLiteral("zoomMenuItem")),
            &QAction::triggered, this, [] {
                if (QWidget* window = QApplication::activeWindow()) {
                    // Zoom toggles: a maximized window goes back to its normal size, any other is
                    // maximized.
                    window->isMaximized() ? window->showNormal() : window->showMaximized();
                }
            });

    // Watching the application's focus covers every window at once, with no need for windows to
    // register with the menu.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Menu::activeWindowChanged);
}

Menu::~Menu() {
    // Destroying a menu that is not the registered one leaves the registration alone.
    if (g_mainMenu == this) {
        g_mainMenu = nullptr;
    }
}

std::unique_ptr<Menu> Menu::makeApplicationMenu(std::function<bool()> userHasLockers,
                                                std::function<bool()> signedIn) {
    DependencyResolver& set = dependencyResolver();
    const auto windows = set.resolve<MainWindowAccessProviderProtocol>();
    const auto keychain = set.resolve<KeychainServiceProtocol>();
    const DeploymentConfig& config = DeploymentConfig::current();
    // Until the migration area exists no migration ever runs, and until the browser exists no
    // locker is shown read-only.
    const auto noMigration = [] { return false; };
    // Held by shared pointer because the tour factory below captures it: each tour made later uses
    // this same object.
    const auto onboardingScreens = std::make_shared<OnboardingScreens>(
        [sheets = set.resolve<ModalViewsCoordinatorProtocol>()](QDialog* sheet, QWidget* over) {
            if (sheets) {
                sheets->presentAsSheet(sheet, over);
            } else {
                // With no coordinator to present it, the sheet is destroyed here, or it would
                // leak.
                delete sheet;
            }
        },
        &Tracker::trackEvent);
    // The values are matched to the Collaborators fields by position, so the order must follow the
    // struct. The empty braces after the clock are showPreferences and those after the tour
    // factory are showManualFeedback; left empty, they keep the Preferences and feedback entries
    // disabled.
    return std::make_unique<Menu>(Collaborators{
        set.resolve<VexoUpdaterType>(),
        set.resolve<DialogPresenter>(),
        &std::chrono::system_clock::now,
        {},
        &Tracker::trackEvent,
        &requestTermination,
        HelpMenu::Collaborators{
            [keychain] { return keychain && keychain->secretKey().has_value(); },
            std::move(userHasLockers),
            noMigration,
            [onboardingScreens](QWidget* splitPane) {
                return std::make_unique<OnboardingIntroFlow>(
                    splitPane,
                    OnboardingIntroFlow::Collaborators{
                        PersistentStorage::shared(), {}, onboardingScreens, &Tracker::trackEvent});
            },
            {},
            windows,
            PersistentStorage::shared(),
            std::make_shared<desktop::FileManager>(QDBusConnection::sessionBus()),
            &vexo::Logger::logFileURL,
            config.supportEmail,
            config.supportBaseURL,
            config.websiteBaseURL},
        EditMenu::Collaborators{windows, [](MainWindow&) { return false; }, noMigration},
        set.resolve<LogoutServicePort>(),
        std::move(signedIn)});
}

Menu* Menu::mainMenu() {
    return g_mainMenu;
}

// Does not take ownership: the caller keeps the menu alive for as long as it is registered. Null
// unregisters it.
void Menu::setMainMenu(Menu* menu) {
    g_mainMenu = menu;
}

// The window owns the bar, while the menus stay with this object. Each bar shows the menus' own
// menuAction(), which is why enabling or disabling that one action changes all bars. The order of
// the list is the order of the titles.
QMenuBar* Menu::makeMenuBar(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    // The bar lies on the window's own backdrop, like the rest of its chrome.
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; }"));
    bar->setPalette(menuPalette());
    for (QMenu* menu : {m_applicationMenu.get(), m_fileMenu.get(),
                        static_cast<QMenu*>(m_editMenu.get()), m_viewMenu.get(), m_goMenu.get(),
                        m_windowMenu.get(), static_cast<QMenu*>(m_helpMenu.get())}) {
        bar->addMenu(menu);
    }
    window->setMenuBar(bar);
    return bar;
}

QAction* Menu::editItem() const {
    return m_editMenu->menuAction();
}

// A callback that has not been installed is an empty function, and calling one would throw, hence
// the checks.
void Menu::rebuildViewAndGoMenus() {
    if (m_viewMenuRebuild) {
        m_viewMenuRebuild();
    }
    if (m_goMenuRebuild) {
        m_goMenuRebuild();
    }
}

// Acts on the Edit title, not on the items inside, which EditMenu::update() governs. Preferences
// needs its callback as well: with none set, passing true still leaves it disabled.
void Menu::setMainContentItemsEnabled(bool enabled) {
    editItem()->setEnabled(enabled);
    m_preferences->setEnabled(enabled && m_collaborators.showPreferences);
}

QString Menu::copyright() const {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(m_collaborators.now().time_since_epoch());
    // The seconds are turned into local time, so around New Year the year follows the user's time
    // zone. A clock at 1939291200, which is noon UTC on 15 June 2031, gives "2031".
    const QString year =
        QDateTime::fromSecsSinceEpoch(seconds.count()).toString(QStringLiteral("yyyy"));
    return uikit::formatLocalized(uikit::localizedString(QStringLiteral("about_menu_copyright")),
                                  {year});
}

void Menu::aboutPanelAction() {
    uikit::AlertInformationDataProviding about;
    // Without a bundle version the text would be "Cofferix " with a trailing space; trimmed()
    // makes it "Cofferix".
    about.title = QStringLiteral("Cofferix %1")
                      .arg(shortVersionString(*vexo::Bundle::main()).value_or(QString()))
                      .trimmed();
    about.subtitle = copyright();
    about.firstButtonTitle = QStringLiteral("OK");
    // The panel only informs, so whichever button closes it needs no reaction.
    m_collaborators.dialogs->showAlert(about, [](DialogPresenter::AlertButton) {});
}

void Menu::checkForUpdates() {
    // sender() is the menu item when its signal led here, and null when the method is called
    // directly.
    m_collaborators.vexoUpdater->checkForUpdates(sender());
}

void Menu::showPreferences() {
    // The method is public and can be called past the disabled item, so the callback is checked
    // again.
    if (m_collaborators.showPreferences) {
        m_collaborators.showPreferences();
    }
}

// The order of the tests matters: signedIn is checked for being set before it is called. Without a
// logout service the item stays off even for a signed-in user.
void Menu::updateLogOutItem() {
    m_logOut->setEnabled(m_collaborators.logoutService && m_collaborators.signedIn &&
                         m_collaborators.signedIn());
}

void Menu::logOutAction() {
    // A shortcut or a stale menu can trigger it after the sign-out already happened.
    updateLogOutItem();
    // An enabled item implies that logoutService is set, because updateLogOutItem() has just
    // required it; the call below relies on that.
    if (m_logOut->isEnabled()) {
        m_collaborators.logoutService->logout(ActionSelectedFrom::mainApp);
    }
}

void Menu::quitAction() {
    // Tracked before termination is requested, so that the event is handed over while the
    // application is still running.
    m_collaborators.track(TrackableEvent{EventCategory::fileManagement, EventAction::quitApp,
                                         QString(), 0, std::nullopt,
                                         rawValue(ActionSelectedFrom::mainApp), std::nullopt});
    m_collaborators.terminate(TerminationOrigin::mainMenu);
}

// Runs on every change of the focused window, including a move to a window that is no main window;
// keyMainWindow() then gives null and nothing is emitted. The Edit menu is updated first, so
// receivers of the signal find it already matching the new window.
void Menu::activeWindowChanged() {
    m_editMenu->update();
    if (MainWindow* window = m_collaborators.edit.windows->keyMainWindow()) {
        emit mainWindowBecameKey(window);
    }
}

}  // namespace cofferix
