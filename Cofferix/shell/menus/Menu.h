#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "common/analytics/TrackableEvent.h"
#include "shell/Termination.h"
#include "shell/menus/EditMenu.h"
#include "shell/menus/HelpMenu.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace cofferix {

class DialogPresenter;
class LogoutServicePort;
class MainWindow;
class VexoUpdaterType;

// The application's main menu: Cofferix, File, Edit, View, Go, Window and Help. It owns one set
// of menus and actions and gives every main window a menu bar over them, so a state change
// reaches every window at once. GUI thread.
class Menu final : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<VexoUpdaterType> vexoUpdater;
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<std::chrono::system_clock::time_point()> now;
        // Opens the preferences at their general tab; empty while there are none.
        std::function<void()> showPreferences;
        std::function<void(const TrackableEvent&)> track;
        std::function<void(TerminationOrigin)> terminate;
        HelpMenu::Collaborators help;
        EditMenu::Collaborators edit;
        // The sign-out of the Log out item, offered while `signedIn` answers true.
        std::shared_ptr<LogoutServicePort> logoutService;
        std::function<bool()> signedIn;
    };

    explicit Menu(Collaborators collaborators);
    ~Menu() override;

    // The application's menu over the registered services; `userHasLockers` answers whether the
    // user has at least one locker, `signedIn` whether a user is signed in.
    static std::unique_ptr<Menu> makeApplicationMenu(std::function<bool()> userHasLockers,
                                                     std::function<bool()> signedIn);
    // The menu every main window takes its bar from; none before launch made it.
    static Menu* mainMenu();
    static void setMainMenu(Menu* menu);

    // A menu bar over the shared menus, owned by `window`.
    QMenuBar* makeMenuBar(QMainWindow* window);

    // Filled and switched on by the browser; empty and disabled until then.
    QMenu* viewMenu() const { return m_viewMenu.get(); }
    QMenu* goMenu() const { return m_goMenu.get(); }
    // How the View and the Go menu fill themselves again; installed with their items.
    void setViewMenuRebuild(std::function<void()> rebuild) {
        m_viewMenuRebuild = std::move(rebuild);
    }
    void setGoMenuRebuild(std::function<void()> rebuild) { m_goMenuRebuild = std::move(rebuild); }
    // Rebuilds the View menu, then the Go menu; one not installed yet is left as it is.
    void rebuildViewAndGoMenus();
    QAction* preferencesMenuItem() const { return m_preferences; }
    QAction* logOutMenuItem() const { return m_logOut; }
    // The Edit menu's entry in the bar.
    QAction* editItem() const;
    EditMenu* editMenu() const { return m_editMenu.get(); }
    HelpMenu* helpMenu() const { return m_helpMenu.get(); }

    // Switches Preferences and the Edit menu off while the window shows an organisation screen
    // in place of its main content, and on again when it comes back.
    void setMainContentItemsEnabled(bool enabled);

    // The About panel's copyright line, with the current year.
    QString copyright() const;

    void aboutPanelAction();
    void checkForUpdates();
    void showPreferences();
    // Signs the user out, as asked from the application itself.
    void logOutAction();
    void quitAction();

signals:
    // A main window became the active window: the View and Go menus follow its content.
    void mainWindowBecameKey(MainWindow* window);

private:
    void activeWindowChanged();
    void updateLogOutItem();

    Collaborators m_collaborators;
    std::unique_ptr<QMenu> m_applicationMenu;
    std::unique_ptr<QMenu> m_fileMenu;
    std::unique_ptr<EditMenu> m_editMenu;
    std::unique_ptr<QMenu> m_viewMenu;
    std::unique_ptr<QMenu> m_goMenu;
    std::unique_ptr<QMenu> m_windowMenu;
    std::unique_ptr<HelpMenu> m_helpMenu;
    QAction* m_preferences = nullptr;
    QAction* m_logOut = nullptr;
    std::function<void()> m_viewMenuRebuild;
    std::function<void()> m_goMenuRebuild;
};

}  // namespace cofferix
