#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "cloudsync/screens/WindowsClosing.h"
#include "shell/LockerHotkeysHandler.h"
#include "shell/MainViewModelDelegate.h"
#include "uikit/windows/Closable.h"

class QToolBar;
class QToolButton;

namespace cofferix {

class MainViewModel;
class MainWindowSplitView;
class ModalViewsCoordinatorProtocol;
class ScreenFactory;
class SecretKeyGate;

// What the window reads and calls beyond its view model; each may be absent.
struct MainWindowCollaborators {
    // The stored default folder of new lockers ("default_locker_url"); none when none is stored.
    std::function<std::optional<QUrl>()> defaultLockerURL;
    // Calls `listener` after each change of the user's locker list while `context` lives.
    std::function<void(QObject* context, std::function<void()> listener)> addLockersListListener;
    // The key validator, and what its answer runs at termination: the locker list presents its
    // first accessible locker.
    std::shared_ptr<SecretKeyGate> keyGate;
    std::function<void()> presentFirstLocker;
};

// The application's main window. It follows the main view model: each state swaps its one
// central widget (the content); overlays are children of the content that cover it and go with
// it. It reports user input to the autolock and unmounts the lockers when it closes. GUI thread.
class MainWindow : public QMainWindow, public MainViewModelDelegate, public uikit::Closable {
    Q_OBJECT
    Q_PROPERTY(bool beingDestroyed READ isBeingDestroyed)
public:
    // `viewModel` and `screens` outlive the window.
    MainWindow(MainViewModel& viewModel,
               std::shared_ptr<ModalViewsCoordinatorProtocol> modalCoordinator,
               ScreenFactory& screens, MainWindowCollaborators collaborators = {});
    ~MainWindow() override;

    bool isBeingDestroyed() const { return m_beingDestroyed; }
    bool isPasswordScreenPresented() const;
    bool shouldHideToolbar = false;

    // The chrome: the toolbar shows once nothing blocks it, and only while it has an item to
    // show (the location's title), so the window never carries an empty strip.
    void showToolbar();
    void hideToolbar();
    bool isChromeShown() const { return m_chromeShown; }
    void updateTitle(const std::optional<QUrl>& url);
    // The application is about to end: the lockers are unmounted, and a stored user's first
    // locker is presented again once the key is at hand.
    void prepareForTermination();
    // An unlock from the tray: the unlock screen goes and the toolbar is shown.
    void removeUnlockScreen();
    // Adds `overlay` over the content; dropped (deleted) while there is no content.
    void addOverlay(QWidget* overlay);
    // Removes the overlays with this object name; true when one was removed.
    bool removeOverlays(const QString& objectName);
    QList<QWidget*> overlays() const;

    QToolBar* toolbar() const { return m_toolbar; }
    QToolButton* pathButton() const { return m_pathButton; }
    QMenu* titleMenu() const { return m_titleMenu; }
    // The split pane once made, and whether it is the content now.
    QWidget* splitView() const { return m_splitView; }
    bool showsSplitView() const { return m_splitView && centralWidget() == m_splitView; }

    // The Edit commands go to the content when it handles them; without such content none is
    // valid and they do nothing.
    bool validate(EditCommand command) const;
    void selectAll();
    void copy();
    void paste();
    void deleteItems();

    // MainViewModelDelegate.
    void didChangeState(MainViewModelState state) override;
    void didFinishMasterPasswordUnlock() override;
    void didCompleteUnlock() override;
    void presentUnlockScreen(const UnlockScreenChoice& choice) override;
    void didLogOut() override;
    void didLockApplication() override;
    // The resets' openers and closers.
    void showResetMasterPassword(ResetMasterPasswordViewModel* viewModel) override;
    void closeResetMasterPassword(MasterPasswordViewModel* viewModel) override;
    void didResetMasterPassword(bool inSeparateWindow) override;
    void showResetMasterPasswordWindow(ResetMasterPasswordViewModel* viewModel) override;
    void showResetRecoveryKey(ResetRecoveryKeyViewModel* viewModel) override;
    void didFinishRecoveryKeyReset(bool) override;

    QWidget* resetMasterPasswordWindow() const { return m_resetMasterPasswordWindow; }
    QWidget* resetRecoveryKeyWindow() const { return m_resetRecoveryKeyWindow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateToolbarVisibility();
    void swapContent(QWidget* content);
    void showSplitView();
    void presentMasterPassword();
    void removeAllOverlays();
    void resetToInitialState();
    void clearTitle();
    void lockersListChanged();
    std::optional<QUrl> storedDefaultLockerURL() const;
    // The folder and its ancestors, nearest first, as the path menu lists them.
    QStringList pathMenuFolders(const QUrl& folder) const;
    void popUpTitleMenu();
    void styleTitleMenuItem(QAction* item, int index, int count);
    void selectionChanged(int index);
    LockerHotkeysHandler* hotkeysHandler() const;
    MainWindowSplitView* splitViewContent() const;

    MainViewModel& m_viewModel;
    // The application may end with the window still open, after the view model went.
    QPointer<QObject> m_viewModelAlive;
    std::shared_ptr<ModalViewsCoordinatorProtocol> m_modalCoordinator;
    ScreenFactory& m_screens;
    MainWindowCollaborators m_collaborators;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_pathButton = nullptr;
    bool m_chromeShown = false;
    QPointer<QMenu> m_titleMenu;
    std::optional<QUrl> m_titleURL;
    QPointer<QWidget> m_splitView;
    QPointer<QWidget> m_resetMasterPasswordWindow;
    QPointer<QWidget> m_resetRecoveryKeyWindow;
    bool m_beingDestroyed = false;
};

}  // namespace cofferix
