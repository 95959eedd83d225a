/*
 * Turns the main view model's states into the window's content, the overlays on it and the
 * toolbar's visibility. States arrive in didChangeState, which replaces the central widget through
 * swapContent or covers it through addOverlay; the unlock and reset callbacks add and remove
 * overlays by object name. The toolbar depends on two things kept apart: whether the chrome may
 * show, and whether the path button has a title. Logging out clears the window's state before the
 * view model is asked for a new one. A close is refused while a locker is mounting; otherwise it
 * unmounts and detaches from the view model.
 */
#include "shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "common/analytics/EventLabels.h"
#include "common/images/NamedImages.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/MainQueue.h"
#include "identity/creation/ApplicationCreateIdentity.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "identity/resets/ResetRecoveryKeyViewModel.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "lockers/screens/WindowLookups.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/LockerHotkeysHandler.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindowGeometry.h"
#include "shell/MainWindowSplitView.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/TitleAndIcon.h"
#include "shell/UserActivityFilter.h"
#include "shell/menus/Menu.h"
#include "storage/user/SecretKeyGate.h"
#include "uikit/decor/ToolbarBackgroundView.h"
#include "uikit/style/Gradients.h"

namespace cofferix {

namespace {

// Overlays are told apart by these object names: isPasswordScreenPresented looks for the first two
// and removeOverlays takes a name, so an overlay has to be named to be found again.
const char kMasterPasswordOverlay[] = "masterPasswordOverlay";
const char kResetMasterPasswordOverlay[] = "resetMasterPasswordOverlay";
const char kMigrationOverlay[] = "migrationOverlay";
const char kSpinnerOverlay[] = "spinnerOverlay";

// The main menu's Preferences and Edit items act on the main content only.
void enableMainContentItems(bool enabled) {
    if (Menu* menu = Menu::mainMenu()) {
        menu->setMainContentItemsEnabled(enabled);
    }
}

QIcon shellIcon(const QString& name) {
    return QIcon(NamedImages::path(name));
}

}  // namespace

MainWindow::MainWindow(MainViewModel& viewModel,
                       std::shared_ptr<ModalViewsCoordinatorProtocol> modalCoordinator,
                       ScreenFactory& screens, MainWindowCollaborators collaborators)
    : m_viewModel(viewModel),
      m_viewModelAlive(&viewModel),
      m_modalCoordinator(std::move(modalCoordinator)),
      m_screens(screens),
      m_collaborators(std::move(collaborators)) {
    setObjectName(QStringLiteral("MainWindow"));
    // An accepted close deletes the window later, from the event loop, so callbacks that may run
    // after that hold it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // This window is not shown yet, so the active window is another one, or null when the
    // application has none active. In that case the frame is computed without a key frame, on the
    // primary screen.
    QWidget* keyWindow = QApplication::activeWindow();
    const std::optional<QRect> keyFrame =
        keyWindow ? std::optional<QRect>(keyWindow->geometry()) : std::nullopt;
    QScreen* screen = keyWindow ? keyWindow->screen() : QGuiApplication::primaryScreen();
    setMinimumSize(MainWindowGeometry::minimumSize);
    setGeometry(MainWindowGeometry::initialFrame(keyFrame, screen->availableGeometry()));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_pathButton = new QToolButton(m_toolbar);
    m_pathButton->setObjectName(QStringLiteral("pathButton"));
    m_pathButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->addWidget(m_pathButton);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    uikit::ToolbarBackgroundView::attach(this);
    connect(m_pathButton, &QToolButton::clicked, this, &MainWindow::popUpTitleMenu);

    new UserActivityFilter(this, [this] {
        // The service is looked up at each activity and may be null. The relaxed store only raises
        // a flag and orders no other memory, so a reader can't conclude anything else from seeing
        // it.
        if (InactivityServiceProtocol* inactivity = m_viewModel.inactivityService()) {
            inactivity->inputOutputOperationPerformed().store(true, std::memory_order_relaxed);
        }
    });

    if (Menu* menu = Menu::mainMenu()) {
        menu->makeMenuBar(this);
    }

    // The toolbar and path button have to exist by now, because the delegate callbacks use them
    // without a null check. Registering before the state is determined lets a change reported
    // during that call reach this window.
    m_viewModel.delegates().add(this);
    m_viewModel.determineMainViewModelState(storedDefaultLockerURL());
    if (m_collaborators.addLockersListListener) {
        QPointer<MainWindow> self(this);
        m_collaborators.addLockersListListener(this, [self] {
            if (self) {
                self->lockersListChanged();
            }
        });
    }
    // Runs last, so the window starts without its toolbar whatever the state handling above did.
    hideToolbar();
}

MainWindow::~MainWindow() {
    // m_viewModel is a reference and can't tell whether its object still lives; the QPointer can.
    // After an accepted close, closeEvent has already removed this delegate and the removal here
    // is a repeat.
    if (m_viewModelAlive) {
        m_viewModel.delegates().remove(this);
    }
    // Into the log rather than onto the terminal of whoever started the program.
    vexo::appLogger().debug("MainWindow deinit");
}

void MainWindow::paintEvent(QPaintEvent*) {
    // The backdrop behind the chrome and the content.
    QPainter painter(this);
    const QRectF area(rect());
    painter.fillRect(
        area, uikit::Gradients::layerGradient(area, {QColor(30, 32, 36), QColor(51, 56, 61)}));
}

void MainWindow::hideToolbar() {
    m_chromeShown = false;
    updateToolbarVisibility();
}

void MainWindow::showToolbar() {
    // A refused call is not remembered. Whoever takes the block away has to call again, as
    // removeUnlockScreen does once the overlay is gone.
    if (isPasswordScreenPresented() || shouldHideToolbar) {
        return;
    }
    m_chromeShown = true;
    updateToolbarVisibility();
}

void MainWindow::updateToolbarVisibility() {
    // Either a text or an icon counts as an item. After showToolbar with an empty path button
    // nothing appears, until updateTitle fills the button and comes through this check again.
    const bool hasItem = !m_pathButton->text().isEmpty() || !m_pathButton->icon().isNull();
    m_toolbar->setVisible(m_chromeShown && hasItem);
}

bool MainWindow::isPasswordScreenPresented() const {
    for (QWidget* overlay : overlays()) {
        if (overlay->objectName() == QLatin1String(kMasterPasswordOverlay) ||
            overlay->objectName() == QLatin1String(kResetMasterPasswordOverlay)) {
            return true;
        }
    }
    return false;
}

// Lists the content's direct children that carry the marker property set by addOverlay. The result
// is a snapshot, so callers can remove overlays while looping over it.
QList<QWidget*> MainWindow::overlays() const {
    QWidget* content = centralWidget();
    if (!content) {
        return {};
    }
    QList<QWidget*> result;
    for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property("cofferixOverlay").toBool()) {
            result.append(child);
        }
    }
    return result;
}

// Takes ownership of the overlay. Callers set the object name beforehand, because without content
// the overlay is already deleted when this returns.
void MainWindow::addOverlay(QWidget* overlay) {
    QWidget* content = centralWidget();
    if (!content) {
        delete overlay;
        return;
    }
    overlay->setProperty("cofferixOverlay", true);
    overlay->setParent(content);
    overlay->setGeometry(content->rect());
    overlay->raise();
    // setParent hides a widget, so it has to be shown explicitly afterwards.
    overlay->show();
}

bool MainWindow::removeOverlays(const QString& objectName) {
    bool removed = false;
    for (QWidget* overlay : overlays()) {
        if (overlay->objectName() == objectName) {
            overlay->hide();
            overlay->deleteLater();
            // Deletion waits for the event loop, so clearing the marker is what takes the overlay
            // out of overlays() at once. closeResetMasterPassword depends on it: it removes the
            // reset overlay and presents the unlock screen in the same call, which
            // isPasswordScreenPresented would otherwise prevent.
            overlay->setProperty("cofferixOverlay", false);
            removed = true;
        }
    }
    return removed;
}

void MainWindow::removeAllOverlays() {
    m_modalCoordinator->dismissAllModalViews();
    for (QWidget* overlay : overlays()) {
        // Overlays sharing a name all go in the first call and the next one finds nothing. Reading
        // the name of one already removed is still valid, because its deletion is deferred.
        removeOverlays(overlay->objectName());
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Overlays follow the content's size.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        // addOverlay puts overlays in no layout, so their geometry is set by hand here. The event
        // itself is passed on and not consumed.
        for (QWidget* overlay : overlays()) {
            overlay->setGeometry(centralWidget()->rect());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Makes `content` the central widget and owns it from then on. The old widget is taken out first
// because setCentralWidget deletes the one it replaces, while the split view has to survive for
// later use. Other content is deleted from the event loop, together with the overlays that are its
// children.
void MainWindow::swapContent(QWidget* content) {
    const QRect frame = geometry();
    if (QWidget* old = takeCentralWidget()) {
        old->removeEventFilter(this);
        if (old == m_splitView) {
            old->hide();
            // takeCentralWidget gives up ownership, so the window adopts the split view again; it
            // is then deleted with the window even if it is never shown again.
            old->setParent(this);
        } else {
            old->hide();
            old->deleteLater();
        }
    }
    setCentralWidget(content);
    content->installEventFilter(this);
    content->show();
    // New content can bring other size constraints; restoring the saved frame keeps a swap from
    // moving or resizing the window.
    setGeometry(frame);
    // The Edit commands follow the content.
    if (Menu* menu = Menu::mainMenu()) {
        menu->editMenu()->update();
    }
}

MainWindowSplitView* MainWindow::splitViewContent() const {
    // Returns the split view whether or not it is the content now; showsSplitView tells the
    // difference. Null before the first showSplitView and after a reset.
    return dynamic_cast<MainWindowSplitView*>(m_splitView.data());
}

LockerHotkeysHandler* MainWindow::hotkeysHandler() const {
    // A cross-cast from the widget to the interface: content that doesn't implement it, or no
    // content, gives null.
    return dynamic_cast<LockerHotkeysHandler*>(centralWidget());
}

bool MainWindow::validate(EditCommand command) const {
    const LockerHotkeysHandler* handler = hotkeysHandler();
    return handler && handler->validate(command);
}

void MainWindow::selectAll() {
    if (LockerHotkeysHandler* handler = hotkeysHandler()) {
        handler->selectAll();
    }
}

void MainWindow::copy() {
    if (LockerHotkeysHandler* handler = hotkeysHandler()) {
        handler->copy();
    }
}

void MainWindow::paste() {
    if (LockerHotkeysHandler* handler = hotkeysHandler()) {
        handler->paste();
    }
}

void MainWindow::deleteItems() {
    if (LockerHotkeysHandler* handler = hotkeysHandler()) {
        handler->deleteItems();
    }
}

void MainWindow::didChangeState(MainViewModelState state) {
    // Runs for each state, even one that changes no content, so a modal view doesn't outlive the
    // state it was opened in.
    m_modalCoordinator->dismissAllModalViews();
    QPointer<MainWindow> self(this);
    switch (state) {
        case MainViewModelState::showMasterPasswordScreen:
            showSplitView();
            // The split view has to be in place first, since an overlay needs content to sit on. A
            // repeated state doesn't stack a second overlay, because presentMasterPassword checks
            // for one.
            presentMasterPassword();
            break;
        case MainViewModelState::showB2bAlertScreen:
            enableMainContentItems(false);
            swapContent(m_screens.makeB2bAlertScreen(
                m_viewModel.accountState().storedUser().value_or(User{}), &m_viewModel));
            break;
        case MainViewModelState::userIsLoggedInAndHasKeys:
            showSplitView();
            presentMasterPassword();
            break;
        case MainViewModelState::showCreateIdentity:
            swapContent(m_screens.makeCreateIdentityScreen());
            break;
        case MainViewModelState::showOrganizationOwnerSignupScreen:
            // After the view model's state handling has finished.
            dispatch::main().async([self] {
                if (self) {
                    enableMainContentItems(false);
                    self->swapContent(
                        self->m_screens.makeOrganizationOwnerSignupScreen(&self->m_viewModel));
                }
            });
            break;
        case MainViewModelState::userIsLoggedOut:
            // A signed-out screen that is already the content is kept and not rebuilt.
            if (!centralWidget() ||
                centralWidget()->objectName() != QLatin1String("signedOutScreen")) {
                swapContent(m_screens.makeSignedOutScreen());
            }
            break;
        case MainViewModelState::showOrganizationInviteScreen:
            // Nothing happens without content, with the invite already shown, or for a user
            // without keys. Otherwise the swap is queued on the main queue, and the QPointer
            // covers a window deleted before its turn.
            if (!centralWidget() ||
                centralWidget()->objectName() == QLatin1String("organizationInviteScreen") ||
                !m_viewModel.accountState().userHasKeys()) {
                break;
            }
            dispatch::main().async([self] {
                if (self) {
                    enableMainContentItems(false);
                    self->swapContent(self->m_screens.makeOrganizationInviteScreen());
                }
            });
            break;
        case MainViewModelState::initial: {
            QWidget* spinner = m_screens.makeSpinnerOverlay();
            spinner->setObjectName(QLatin1String(kSpinnerOverlay));
            // While there is no content, as in a new window, addOverlay deletes the spinner and
            // nothing is shown.
            addOverlay(spinner);
            break;
        }
        case MainViewModelState::showAcknowledgements:
            // The acknowledgements window comes with the windows of the main window.
            break;
    }
}

// The split view is made on first need and reused until resetToInitialState drops it. It stays
// alive while another screen is the content, and overlays left on it come back with it.
void MainWindow::showSplitView() {
    if (!m_splitView) {
        m_splitView = m_screens.makeSplitView();
    }
    if (centralWidget() != m_splitView) {
        swapContent(m_splitView);
    }
}

void MainWindow::presentMasterPassword() {
    // The reset overlay counts as a password screen too, so the unlock screen is not laid over a
    // reset in progress. A user without keys gets no unlock screen.
    if (isPasswordScreenPresented() || !m_viewModel.accountState().userHasKeys()) {
        return;
    }
    hideToolbar();
    m_modalCoordinator->dismissAllModalViews();
    QWidget* overlay = m_screens.makeMasterPasswordOverlay(m_viewModel.masterPasswordViewModel());
    overlay->setObjectName(QLatin1String(kMasterPasswordOverlay));
    addOverlay(overlay);
}

void MainWindow::didFinishMasterPasswordUnlock() {
    removeUnlockScreen();
}

void MainWindow::removeUnlockScreen() {
    removeOverlays(QLatin1String(kMasterPasswordOverlay));
    // Has to follow the removal, since showToolbar does nothing while a password overlay is on the
    // content.
    showToolbar();
}

void MainWindow::didCompleteUnlock() {
    closeWindowsMatching(this);
    showSplitView();
    // The screens before the unlock hid it; no unlock screen comes to show it again.
    showToolbar();
}

void MainWindow::didLockApplication() {
    if (MainWindowSplitView* split = splitViewContent()) {
        split->showPresentedLocker();
    }
}

void MainWindow::presentUnlockScreen(const UnlockScreenChoice& choice) {
    // The removal doubles as the condition: without a migration overlay the choice is ignored. A
    // kind other than the two below leaves the toolbar as it was.
    if (!removeOverlays(QLatin1String(kMigrationOverlay))) {
        return;
    }
    if (choice.kind == UnlockScreenChoice::Kind::mainContent) {
        showToolbar();
    } else if (choice.kind == UnlockScreenChoice::Kind::masterPassword) {
        presentMasterPassword();
    }
}

void MainWindow::showResetMasterPassword(ResetMasterPasswordViewModel* viewModel) {
    if (!viewModel || !centralWidget()) {
        return;
    }
    // The reset takes the unlock screen's place.
    removeOverlays(QLatin1String(kMasterPasswordOverlay));
    // Removing an earlier reset overlay keeps at most one on the content, the one made for the
    // view model passed in.
    removeOverlays(QLatin1String(kResetMasterPasswordOverlay));
    hideToolbar();
    QWidget* overlay = m_screens.makeResetMasterPasswordOverlay(*viewModel);
    overlay->setObjectName(QLatin1String(kResetMasterPasswordOverlay));
    addOverlay(overlay);
}

void MainWindow::closeResetMasterPassword(MasterPasswordViewModel*) {
    removeOverlays(QLatin1String(kResetMasterPasswordOverlay));
    presentMasterPassword();
}

void MainWindow::didResetMasterPassword(bool inSeparateWindow) {
    // A reset in its own window leaves the overlays and the toolbar alone and only closes that
    // window. Otherwise the overlay goes first, because it would block showToolbar.
    if (inSeparateWindow) {
        if (m_resetMasterPasswordWindow) {
            m_resetMasterPasswordWindow->close();
        }
        return;
    }
    removeOverlays(QLatin1String(kResetMasterPasswordOverlay));
    showToolbar();
}

void MainWindow::showResetMasterPasswordWindow(ResetMasterPasswordViewModel* viewModel) {
    if (!viewModel) {
        return;
    }
    if (m_resetMasterPasswordWindow) {
        // The pointer is overwritten below, so the earlier window has to be closed while it can
        // still be reached.
        m_resetMasterPasswordWindow->close();
    }
    m_resetMasterPasswordWindow = m_screens.makeResetMasterPasswordWindow(*viewModel);
    ResetWindowPresentation::present(*m_resetMasterPasswordWindow);
}

void MainWindow::showResetRecoveryKey(ResetRecoveryKeyViewModel* viewModel) {
    if (!viewModel) {
        return;
    }
    // A new window replaces an earlier one, whose close abandons its flow first.
    if (m_resetRecoveryKeyWindow) {
        m_resetRecoveryKeyWindow->close();
    }
    m_resetRecoveryKeyWindow = m_screens.makeResetRecoveryKeyWindow(*viewModel);
    viewModel->setUpSteps();
    viewModel->showNextStep();
    ResetWindowPresentation::present(*m_resetRecoveryKeyWindow);
}

void MainWindow::didFinishRecoveryKeyReset(bool) {
    if (m_resetRecoveryKeyWindow) {
        m_resetRecoveryKeyWindow->close();
    }
}

void MainWindow::didLogOut() {
    // The alert, sign-up and invite screens switch these items off. They are switched on before
    // the next state is determined, because that state may switch them off again.
    enableMainContentItems(true);
    resetToInitialState();
}

// Brings the window back to a state without user data on screen: other windows, overlays, toolbar
// and split view go before a new state is asked for.
void MainWindow::resetToInitialState() {
    closeWindowsMatching(this);
    raise();
    activateWindow();
    removeAllOverlays();
    hideToolbar();
    // A split view that isn't the content is deleted here. One that is stays until the next swap:
    // with m_splitView cleared, swapContent treats it like any other screen and deletes it, and
    // showSplitView makes a new one.
    if (m_splitView && centralWidget() != m_splitView) {
        m_splitView->deleteLater();
    }
    m_splitView = nullptr;
    // The next identity creation starts empty, on its first step.
    applicationCreateIdentityViewModel().reset();
    // Comes last, because handling the new state builds content from the fields cleared above.
    m_viewModel.determineMainViewModelState(storedDefaultLockerURL());
}

std::optional<QUrl> MainWindow::storedDefaultLockerURL() const {
    // Calling an empty std::function throws, so an absent collaborator is checked for and counts
    // as no stored folder.
    return m_collaborators.defaultLockerURL ? m_collaborators.defaultLockerURL() : std::nullopt;
}

void MainWindow::lockersListChanged() {
    // The listener may fire after the view model is gone. Only a list known to be empty clears the
    // title; without a lockers port it stays.
    const LockersPort* lockers = m_viewModelAlive ? m_viewModel.lockers() : nullptr;
    if (lockers && lockers->userLockers().isEmpty()) {
        clearTitle();
    }
}

void MainWindow::prepareForTermination() {
    if (!m_viewModelAlive) {
        return;
    }
    if (LockersPort* lockers = m_viewModel.lockers()) {
        lockers->unmountLockers();
    }
    // Unmounting comes before this check and so doesn't depend on a current user; presenting a
    // locker again does.
    if (!m_viewModel.accountState().hasCurrentUser()) {
        return;
    }
    if (m_collaborators.keyGate) {
        // The key's value is not used, only its arrival counts. The lambda holds a copy of
        // presentFirstLocker and not the window, so the answer may come after the window is gone.
        m_collaborators.keyGate->requestSecretKey(
            dispatch::main(), [present = m_collaborators.presentFirstLocker](const CXSecretBytes&) {
                if (present) {
                    present();
                }
            });
    }
    if (MainWindowSplitView* split = splitViewContent()) {
        split->showPresentedLocker();
    }
}

void MainWindow::updateTitle(const std::optional<QUrl>& url) {
    if (!url) {
        clearTitle();
        return;
    }
    const LockersPort* lockers = m_viewModel.lockers();
    const TitleAndIcon title =
        TitleAndIcon::forURL(*url, lockers ? lockers->presentedLocker() : std::nullopt);
    // Kept for popUpTitleMenu, which builds the folder list from it when the button is clicked.
    m_titleURL = url;
    setWindowTitle(title.text);
    setWindowFilePath(url->toString());
    m_pathButton->setText(title.text);
    m_pathButton->setIcon(shellIcon(title.iconName));
    m_pathButton->setProperty("iconName", title.iconName);
    m_pathButton->setAccessibleName(title.text);
    // Follows the text and the icon, which decide whether the toolbar has an item to show.
    updateToolbarVisibility();
}

// Emptying the path button hides the toolbar but leaves m_chromeShown alone, so a later
// updateTitle brings it back without showToolbar. With m_titleURL reset, the path menu no longer
// opens.
void MainWindow::clearTitle() {
    m_titleURL.reset();
    setWindowTitle(QString());
    setWindowFilePath(QString());
    m_pathButton->setText(QString());
    m_pathButton->setIcon(QIcon());
    m_pathButton->setProperty("iconName", QString());
    m_pathButton->setAccessibleName(QString());
    updateToolbarVisibility();
}

void MainWindow::popUpTitleMenu() {
    if (!m_titleURL || m_modalCoordinator->isModalViewPresented()) {
        return;
    }
    if (m_titleMenu) {
        m_titleMenu->deleteLater();
    }
    m_titleMenu = new QMenu(this);
    m_titleMenu->setObjectName(QStringLiteral("titleMenu"));
    for (const QString& path : pathMenuFolders(*m_titleURL)) {
        m_titleMenu->addAction(shellIcon(QStringLiteral("menu_and_path")),
                               path == QLatin1String("/") ? path : QFileInfo(path).fileName());
    }
    const QList<QAction*> items = m_titleMenu->actions();
    // A second pass, because the styling depends on the final number of items.
    for (int i = 0; i < items.size(); ++i) {
        styleTitleMenuItem(items[i], i, static_cast<int>(items.size()));
    }
    // popup returns at once; the choice arrives later through the action's triggered signal. The
    // menu object stays until the next opening replaces it.
    m_titleMenu->popup(m_pathButton->mapToGlobal(QPoint(0, m_pathButton->height())));
}

QStringList MainWindow::pathMenuFolders(const QUrl& folder) const {
    // Up to the presented locker's root when the folder is inside it; the file system's root
    // comes last.
    const LockersPort* lockers = m_viewModel.lockers();
    const auto presented = lockers ? lockers->presentedLocker() : std::nullopt;
    // cleanPath removes a trailing slash on both sides, so the comparison with the folder below
    // can match. Without a presented locker the root is empty and matches no path in the loop.
    const QString lockerRoot =
        presented ? QDir::cleanPath(presented->mountedURL.toLocalFile()) : QString();
    QStringList folders;
    for (QString path = QDir::cleanPath(folder.toLocalFile()); !path.isEmpty();) {
        folders.append(path);
        if (path == QLatin1String("/")) {
            break;
        }
        // The jump leaves out the folders above the locker. With the root /mnt/a, the folder
        // /mnt/a/docs gives /mnt/a/docs, /mnt/a and /; without a locker, /mnt would stand before
        // the last. A URL without a local path gives an empty list.
        path = path == lockerRoot ? QStringLiteral("/") : QFileInfo(path).path();
    }
    return folders;
}

void MainWindow::styleTitleMenuItem(QAction* item, int index, int count) {
    // The action carries only its position; selectionChanged turns it back into a folder, so both
    // have to count in pathMenuFolders order.
    connect(item, &QAction::triggered, this, [this, index] { selectionChanged(index); });
    // Every item of this menu carries an image.
    QString image = QStringLiteral("menu_and_path");
    // The last item is the file system's root, so inside a locker the one before it is the
    // locker's root: of three items, index 1. It is labelled with the container's file name
    // instead of the mount folder's. A single item gives -1 and matches nothing.
    if (index == count - 2) {
        const LockersPort* lockers = m_viewModel.lockers();
        const auto presented = lockers ? lockers->presentedLocker() : std::nullopt;
        image = presented && presented->isCloud ? QStringLiteral("menu_cloud")
                                                : QStringLiteral("menu_local");
        if (presented) {
            item->setText(QFileInfo(presented->containerURL.path()).fileName());
        }
    }
    item->setIcon(shellIcon(image));
    item->setProperty("iconName", image);
}

void MainWindow::selectionChanged(int index) {
    if (!m_titleMenu) {
        return;
    }
    // Navigation needs the split view as the content and a folder open in it; otherwise the choice
    // is dropped.
    MainWindowSplitView* split = showsSplitView() ? splitViewContent() : nullptr;
    const std::optional<QUrl> folder = split ? split->currentFolder() : std::nullopt;
    if (!folder) {
        return;
    }
    // The chosen item's folder, counted from the current folder as the menu lists them.
    const QStringList folders = pathMenuFolders(*folder);
    // The list is computed anew and may be shorter than the menu, so an index beyond it is
    // ignored. For /mnt/a/docs in the locker /mnt/a, index 1 goes to /mnt/a.
    if (index >= 0 && index < folders.size()) {
        split->goToFolder(QUrl::fromLocalFile(folders[index]));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (LockersPort* lockers = m_viewModel.lockers()) {
        const QList<LockerStatus> all = lockers->userLockers();
        const auto any = [&](LockerStatus::Mount mount) {
            return std::any_of(all.begin(), all.end(), [mount](const LockerStatus& locker) {
                return locker.mount == mount;
            });
        };
        // Checked before anything is changed: with one locker still mounting, the close is refused
        // and the window, the other windows and the mounted lockers stay as they are.
        if (any(LockerStatus::Mount::mounting)) {
            event->ignore();
            return;
        }
        if (any(LockerStatus::Mount::mounted)) {
            lockers->unmountLockers();
        }
    }
    closeAllWindowsExceptMain();
    // The flag is set below on the first accepted close, so a second close event before deletion
    // doesn't report the quit twice.
    if (!m_beingDestroyed) {
        Tracker::trackEvent(TrackableEvent{EventCategory::fileManagement, EventAction::quitApp,
                                           QString(), 0, std::nullopt,
                                           rawValue(ActionSelectedFrom::mainApp), std::nullopt});
    }
    m_beingDestroyed = true;
    // Detaches now and not in the destructor, because the deletion comes later and a state change
    // in between would build content for a closing window.
    m_viewModel.delegates().remove(this);
    event->accept();
}

}  // namespace cofferix
