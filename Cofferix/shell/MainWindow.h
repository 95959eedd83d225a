#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

#include "shell/LockerHotkeysHandler.h"
#include "shell/MainViewModelDelegate.h"
#include "uikit/windows/Closable.h"

class QToolBar;
class QToolButton;

namespace cofferix {

class MainViewModel;
class ModalViewsCoordinatorProtocol;
class ScreenFactory;

// A window whose Boolean property of this name is true stays open when a main window closes the
// others (the forced-update window, which replaces the main windows).
inline constexpr char kOutlivesMainWindow[] = "outlivesMainWindow";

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
               ScreenFactory& screens);
    ~MainWindow() override;

    bool isBeingDestroyed() const { return m_beingDestroyed; }
    bool isPasswordScreenPresented() const;
    bool shouldHideToolbar = false;

    void showToolbar();
    void hideToolbar();
    void updateTitle(const std::optional<QUrl>& url);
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
    void swapContent(QWidget* content);
    void showSplitView();
    void presentMasterPassword();
    void removeAllOverlays();
    void resetToInitialState();
    void clearTitle();
    void popUpTitleMenu();
    void styleTitleMenuItem(QAction* item, int index, int count);
    void selectionChanged(int index);
    LockerHotkeysHandler* hotkeysHandler() const;

    MainViewModel& m_viewModel;
    // The application may end with the window still open, after the view model went.
    QPointer<QObject> m_viewModelAlive;
    std::shared_ptr<ModalViewsCoordinatorProtocol> m_modalCoordinator;
    ScreenFactory& m_screens;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_pathButton = nullptr;
    QPointer<QMenu> m_titleMenu;
    std::optional<QUrl> m_titleURL;
    QPointer<QWidget> m_splitView;
    QPointer<QWidget> m_resetMasterPasswordWindow;
    QPointer<QWidget> m_resetRecoveryKeyWindow;
    bool m_beingDestroyed = false;
};

}  // namespace cofferix
