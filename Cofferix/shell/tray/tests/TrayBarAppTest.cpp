/*
 * Tests the assembled tray application: the real popover window with its cells, the controller and
 * the helper, wired to a main view model with no stored account. The fixture holds the sign-in,
 * the key, the sync state and the gate that keeps key requests waiting, and notes in order what
 * the tray does with them. Tests change those values, fire the registered listeners or send real
 * key and mouse input, then drain the main queue before they look at the result. The last test
 * swaps the recording dialogs for the real alert sheet.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTest>

#include "ShellFakes.h"
#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "common/CommonError.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "lockers/screens/MasterPasswordFieldCell.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinator.h"
#include "shell/NothingStoredAccountState.h"
#include "shell/QtDialogPresenter.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarApp.h"
#include "shell/tray/TrayWidgets.h"
#include "storage/keychain/KeychainStringStore.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "userstore/testing/HeldSecretKeyGate.h"

namespace {

using namespace cofferix;

// Notes calls in order. Of the state changes it keeps only the logged-out one, so other states
// leave no trace in the list.
class MainViewModelEvents : public QObject, public MainViewModelDelegate {
public:
    void openMainWindow() override { events << "openMainWindow"; }
    void didChangeState(MainViewModelState state) override {
        if (state == MainViewModelState::userIsLoggedOut) {
            events << "userIsLoggedOut";
        }
    }
    void showResetMasterPassword(ResetMasterPasswordViewModel*) override {
        events << "showResetMasterPassword";
    }
    QStringList events;
};

TEST(TrayBarApp, WithoutATrayThereIsNoIconAndThePopoverStillServesTheMainViewModel) {
    MainViewModel mainViewModel({std::make_shared<NothingStoredAccountState>()});
    MainViewModelEvents events;
    mainViewModel.delegates().add(&events);
    int shown = 0;
    QStringList terminations;
    // The terminate callback is handed to the constructor before the object exists, so it reaches
    // the tray through this pointer, which is filled in right afterwards.
    TrayBarApp* tray = nullptr;
    TrayBarApp app(mainViewModel, {[&] {
                                       terminations << (tray->helper().trayAppRequestsToTerminate()
                                                            ? "flagged"
                                                            : "unflagged");
                                   },
                                   [&] { ++shown; },
                                   [] { return false; },
                                   {},
                                   [] { return QString(); }});
    tray = &app;
    EXPECT_FALSE(app.hasIcon()) << "no tray host offscreen";
    app.setUp();
    app.setUp();

    app.helper().showMainApp(true);
    // Each event appears once although setUp() ran twice: a second set-up adds no second path to
    // the main view model.
    EXPECT_EQ(events.events, QStringList({"openMainWindow", "userIsLoggedOut"}));
    EXPECT_EQ(shown, 1);
    app.helper().requestTermination();
    // The callback sees the flag already raised, which shows that the request is marked before
    // termination starts.
    EXPECT_EQ(terminations, QStringList{"flagged"});
}

using CountingStatusItem = cofferix::testing::RecordingStatusItem;

// Records the reloads of the user's locker list.
class ReloadedLockers final : public UserLockersHandlerProtocol {
public:
    // Writes into a list owned by the caller, which must outlive this object. Sharing one list
    // with the raised window and the removed unlock screen is what makes their order testable.
    explicit ReloadedLockers(QStringList* steps) : m_steps(steps) {}
    void reload(const QString& userId, const CXSecretBytes& key) override {
        *m_steps << "reload " + userId + " with " + QString::number(key.size()) + " bytes";
    }
    // The remaining operations of the interface are accepted and dropped; no listener given here
    // is ever called.
    void forgetLockers(bool) override {}
    void addLockersStateChangeListener(StateChangeListener) override {}
    void setOnEmptyLockersListAfterReload(std::function<void()>) override {}

private:
    QStringList* m_steps;
};

// The tray as the application assembles it, over a main view model that stores nothing, with
// the access, the dialogs, the user state, the key validator and the locker list in the test's
// hands.
struct AssembledTray {
    MainViewModel mainViewModel{{std::make_shared<NothingStoredAccountState>()}};
    MainViewModelEvents events;
    bool signedIn = true;
    bool hasKey = false;
    int keyQuestions = 0;
    std::shared_ptr<DialogPresenter> dialogs;
    // The user state's listener lists need neither the keychain nor the settings.
    KeychainStringStore keychain{nullptr, nullptr, vexo::appLogger()};
    // Needs the keychain above it: members are initialised in the order of their declaration.
    std::shared_ptr<UserState> userState =
        std::make_shared<UserState>(nullptr, nullptr, nullptr, keychain, vexo::appLogger());
    std::shared_ptr<userstoretest::HeldSecretKeyGate> keyGate =
        std::make_shared<userstoretest::HeldSecretKeyGate>();
    std::optional<QString> userId;
    TraySyncState cloudLockers = TraySyncState::upToDate();
    std::vector<std::function<void()>> syncListeners;
    // The window raised, the unlock screen removed and the lockers reloaded, in order.
    QStringList steps;
    // Declared after the state its callbacks read, so the application is destroyed before that
    // state.
    std::unique_ptr<TrayBarApp> app;
    QStringList breadcrumbs;

    explicit AssembledTray(std::shared_ptr<DialogPresenter> presenter)
        : dialogs(std::move(presenter)) {
        mainViewModel.delegates().add(&events);
        TrayBarAppEnvironment environment;
        environment.hasMainWindow = [] { return true; };
        environment.signedIn = [this] { return signedIn; };
        environment.hasSecretKey = [this] {
            // Counts each question put to the keychain, so a test can tell that none was asked as
            // well as what the answer led to.
            ++keyQuestions;
            return hasKey;
        };
        environment.userState = userState;
        environment.dialogs = dialogs;
        environment.leaveClickBreadcrumb = [this](const QString& control, const QString& screen) {
            breadcrumbs << control + " in " + screen;
        };
        environment.showMainWindow = [this] { steps << "raised"; };
        environment.cloudLockersSyncState = [this] { return cloudLockers; };
        environment.addSyncStateListener = [this](std::function<void()> listener) {
            syncListeners.push_back(std::move(listener));
        };
        environment.keyGate = keyGate;
        environment.currentUserId = [this] { return userId; };
        environment.userLockers = std::make_shared<ReloadedLockers>(&steps);
        environment.removeUnlockScreen = [this] { steps << "removeUnlockScreen"; };
        app = std::make_unique<TrayBarApp>(mainViewModel, environment);
        // A test therefore begins with one set-up done, and further calls to setUp() are repeats.
        app->setUp();
    }
    // Types into the password row and lets the unlock's answer arrive.
    void submitPassword() {
        const MasterPasswordCellDTO* field = nullptr;
        for (const auto& row : app->popoverController().items()) {
            // Keeps the first password row found and ignores later matches.
            field = field ? field : row.as<MasterPasswordCellDTO>();
        }
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_NE(field, nullptr) << "no password row";
        const std::uint8_t typed[] = {'w', 'r', 'o', 'n', 'g'};
        field->onButtonClick(CXSecretBytes(typed));
        // The unlock answers through the main queue, so no alert can be expected before this
        // drain.
        dispatch::testing::drainMainQueue();
    }
};

TEST(TrayBarApp, SignedInAndLockedAWrongPasswordShowsTheAlertAtEveryOpeningOnly) {
    auto dialogs = std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    AssembledTray tray(dialogs);
    tray.app->helper().togglePopover();
    ASSERT_TRUE(tray.app->popover().isVisible());
    // Signed in without a key gives seven rows and the wide layout.
    EXPECT_EQ(tray.app->popoverController().items().size(), 7u) << "the locked rows";
    EXPECT_TRUE(tray.app->popoverController().shouldUseWideLayout());

    tray.submitPassword();
    tray.submitPassword();
    // Two attempts within one opening give two alerts: the first does not suppress the second.
    ASSERT_EQ(dialogs->alerts.size(), 2u);
    const uikit::AlertInformationDataProviding& shown = dialogs->alerts.back().content;
    EXPECT_EQ(shown.title, CommonError::unknown().errorDescription()) << "no unlock service yet";
    EXPECT_EQ(shown.subtitle,
              uikit::localizedString(QStringLiteral("wrong_password_error_subtitle")));
    EXPECT_EQ(shown.firstButtonTitle,
              uikit::localizedString(QStringLiteral("wrong_password_try_again_button_title")));
    EXPECT_EQ(shown.secondButtonTitle,
              uikit::localizedString(QStringLiteral("forgot_password_button_title")));
    EXPECT_TRUE(tray.app->popover().isVisible()) << "nothing else changes";
    EXPECT_EQ(tray.app->popoverController().items().size(), 7u);

    // The buttons are pressed on different alerts. The first button of the older one must cause no
    // event, so the single event after the second button can come only from the newer one.
    dialogs->alerts.front().onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(tray.events.events.isEmpty()) << "try again only closes the alert";
    dialogs->alerts.back().onButton(DialogPresenter::AlertButton::second);
    EXPECT_EQ(tray.events.events, QStringList{"showResetMasterPassword"});

    // The toggle hides the popover, but the controller still has its rows, so a password can be
    // submitted with nothing on screen. The count staying at 2 shows that the answer is dropped
    // then.
    tray.app->helper().togglePopover();
    ASSERT_FALSE(tray.app->popover().isVisible());
    tray.submitPassword();
    EXPECT_EQ(dialogs->alerts.size(), 2u) << "a closed popover shows no alert";
    // close() has cleared the outside-click timer, so toggling straight away opens the popover
    // instead of finding it still shown.
    tray.app->helper().togglePopover();
    tray.submitPassword();
    EXPECT_EQ(dialogs->alerts.size(), 3u);
}

TEST(TrayBarApp, ThePasswordRowTakesTheTypedPasswordToTheUnlockAndEmptiesItself) {
    auto dialogs = std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    AssembledTray tray(dialogs);
    tray.app->helper().togglePopover();
    // Key input and focus need an active window, so the test waits for that before it types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.app->popover()));
    // The rows are made anew as the popover's state changes; the old ones go later.
    const auto shownCell = [&]() -> MasterPasswordFieldCell* {
        for (auto* cell :
             tray.app->popover().rowsView()->findChildren<MasterPasswordFieldCell*>()) {
            // Cells replaced by a rebuild are hidden at once but remain children until their
            // deferred deletion, so the search can return them too. Visibility tells the current
            // cell from the old ones.
            if (cell->isVisible()) {
                return cell;
            }
        }
        return nullptr;
    };
    MasterPasswordFieldCell* cell = shownCell();
    ASSERT_NE(cell, nullptr);
    // The height comes from the data source's row height, which the window fixes on the cell.
    EXPECT_EQ(cell->height(), 32);

    cell->passwordTextField()->setFocus();
    QTest::keyClicks(cell->passwordTextField(), QStringLiteral("wrong"));
    QTest::mouseClick(cell->unlockButton(), Qt::LeftButton);
    // Checked before the queue is drained: the field empties on the click itself and does not wait
    // for the unlock's answer.
    EXPECT_TRUE(cell->passwordTextField()->text().isEmpty());
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(dialogs->alerts.size(), 1u) << "the unlock answered";
    // One click leaves one breadcrumb, made of the button's text and the name of the popover's
    // screen.
    EXPECT_EQ(tray.breadcrumbs, QStringList{cell->unlockButton()->text() + " in " +
                                            MasterPasswordFieldCell::trayPopover()});

    // Return in the field unlocks too.
    cell = shownCell();
    // Looked up again because the drain above may have rebuilt the rows and retired the earlier
    // cell.
    ASSERT_NE(cell, nullptr);
    cell->passwordTextField()->setFocus();
    QTest::keyClicks(cell->passwordTextField(), QStringLiteral("again"));
    QTest::keyClick(cell->passwordTextField(), Qt::Key_Return);
    EXPECT_TRUE(cell->passwordTextField()->text().isEmpty());
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(dialogs->alerts.size(), 2u);
}

TEST(TrayBarApp, TheRowsFollowTheSignInAndTheKeychainIsAskedOnlyWhenSignedIn) {
    AssembledTray tray(std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    struct Case {
        bool signedIn;
        bool hasKey;
        std::size_t rows;
        int keyQuestions;
    };
    // In the first case a key exists but the user is signed out: four rows and no question to the
    // keychain. Signed in, one question decides between seven rows without a key and six with it.
    for (const Case c :
         {Case{false, true, 4, 0}, Case{true, false, 7, 1}, Case{true, true, 6, 1}}) {
        tray.signedIn = c.signedIn;
        tray.hasKey = c.hasKey;
        // Reset for each case, so the number checked is the cost of a single update.
        tray.keyQuestions = 0;
        // The sync state is the same in each case, so the differing rows come from the access
        // alone.
        tray.app->popoverController().update(TrayState::sync(TraySyncState::upToDate()));
        EXPECT_EQ(tray.app->popoverController().items().size(), c.rows) << c.signedIn << c.hasKey;
        EXPECT_EQ(tray.keyQuestions, c.keyQuestions) << c.signedIn << c.hasKey;
    }
}

TEST(TrayBarApp, FollowsTheUserStatesSignOutAndLockOnceAfterAnySetUps) {
    AssembledTray tray(std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    CountingStatusItem item;
    tray.app->helper().setStatusItem(&item);
    // Together with the fixture's call this makes three set-ups, and the user state must still
    // hold one listener of each kind.
    tray.app->setUp();
    tray.app->setUp();
    ASSERT_EQ(tray.userState->userLogoutListeners.size(), 1u);
    ASSERT_EQ(tray.userState->lockLockerActionListeners.size(), 1u);

    // Earlier updates of the icon are wiped out so that the sign-out is counted alone; a listener
    // registered twice would show as 2.
    item.updates = 0;
    for (const auto& listener : tray.userState->userLogoutListeners) {
        listener();
    }
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(item.updates, 1);
    EXPECT_EQ(item.image, QStringLiteral("tray_up_to_date_icon"));
    tray.userState->notifyLockLockerAction();
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(item.updates, 1) << "a lock while up to date changes nothing";

    // Listeners that outlive the tray do nothing.
    tray.app.reset();
    // The user state belongs to the fixture and still holds the listeners after the tray is gone.
    // Calling them must neither fail nor touch the icon, so the count stays at 1.
    tray.userState->notifyLockLockerAction();
    for (const auto& listener : tray.userState->userLogoutListeners) {
        listener();
    }
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(item.updates, 1);
}

TEST(TrayBarApp, ASignOutShowsLoggedOutAndALockWhileSyncingShowsSynced) {
    AssembledTray tray(std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    CountingStatusItem item;
    tray.app->helper().setStatusItem(&item);
    tray.keyGate->unlock(CXSecretBytes(std::vector<std::uint8_t>(64, 0x2a)));
    // Without the key a sync change would show as new changes waiting. The gate is opened and the
    // key reported before syncing begins, so that the syncing image can appear at all.
    tray.hasKey = true;
    tray.cloudLockers = TraySyncState::syncing();
    for (const auto& listener : tray.syncListeners) {
        listener();
    }
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(item.image, QStringLiteral("tray_syncing_icon"));

    for (const auto& listener : tray.userState->userLogoutListeners) {
        listener();
    }
    dispatch::testing::drainMainQueue();
    // loggedOut() is equal in value to upToDate(), so the expected image is the up-to-date one.
    // Asking the handler for it keeps the test tied to the mapping and not to a literal.
    EXPECT_EQ(item.image,
              TrayStateHandler::presentation(TraySyncState::loggedOut(), false).imageName);
    EXPECT_EQ(tray.app->helper().state(), TrayState::sync(TraySyncState::syncing()))
        << "the icon alone shows the sign-out";

    tray.userState->notifyLockLockerAction();
    dispatch::testing::drainMainQueue();
    // The source still reports syncing, so the step to up to date is the lock's own doing, and
    // this time state and icon change together.
    EXPECT_EQ(tray.app->helper().state(), TrayState::sync(TraySyncState::upToDate()));
    EXPECT_EQ(item.image, QStringLiteral("tray_up_to_date_icon"));
}

TEST(TrayBarApp, ShowingTheAppWhileLockedRaisesItAtOnceAndReloadsTheLockersAfterTheUnlock) {
    AssembledTray tray(std::make_shared<cofferix::testing::RecordingDialogPresenter>());
    tray.userId = QStringLiteral("7");
    // The set-up may have left a request at the gate already, so the test measures the increase
    // and not a fixed number.
    const std::size_t waitingBefore = tray.keyGate->waiting();
    tray.app->helper().showMainApp(false);
    // Checked before any drain: the window is raised within the call and does not wait for the
    // key.
    EXPECT_EQ(tray.steps, QStringList{"raised"});
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(tray.keyGate->waiting(), waitingBefore + 1) << "the request waits for the key";
    // With the request still held, neither the unlock screen nor the lockers have been touched.
    EXPECT_EQ(tray.steps, QStringList{"raised"});

    // Opening the gate releases the waiting request; its 64 bytes reappear in the reload step,
    // which follows the removal of the unlock screen.
    tray.keyGate->unlock(CXSecretBytes(std::vector<std::uint8_t>(64, 0x2a)));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(tray.steps, QStringList({"raised", "removeUnlockScreen", "reload 7 with 64 bytes"}));

    // Unlocked already: the reload follows on the main queue.
    tray.steps.clear();
    // The gate stays open, so the same three steps follow with no further unlock.
    tray.app->helper().showMainApp(false);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(tray.steps, QStringList({"raised", "removeUnlockScreen", "reload 7 with 64 bytes"}));
}

// Searches the top-level windows, since the sheet opens without a main window to hold it. Returns
// the first visible alert, or null when there is none.
uikit::AlertViewController* shownSheet() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<uikit::AlertViewController*>(widget);
            alert && alert->isVisible()) {
            return alert;
        }
    }
    return nullptr;
}

// The real sheet: shown for each wrong password from the popover, and its buttons answer.
TEST(TrayBarApp, TheWrongPasswordSheetOpensFromThePopoverAndAnswers) {
    auto windows = std::make_shared<MainWindowAccessProvider>();
    AssembledTray tray(std::make_shared<QtDialogPresenter>(
        std::make_shared<ModalViewsCoordinator>(windows), windows));
    tray.app->helper().togglePopover();
    tray.submitPassword();
    // A QPointer turns null when the sheet is deleted, so the waits below can accept a sheet that
    // is gone as well as one that is hidden.
    QPointer<uikit::AlertViewController> sheet(shownSheet());
    ASSERT_NE(sheet, nullptr) << "shown without a main window";
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    // The wait keeps events running while the sheet closes, which need not happen within the
    // click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }));
    // The primary button only dismisses the sheet, so no event has reached the main view model.
    EXPECT_TRUE(tray.events.events.isEmpty());

    // The sheet took the popup's place; the user opens the popover again.
    tray.app->popover().close();
    // The close() before it also clears the outside-click time. Without that, a popup hidden by
    // the sheet less than 300 ms ago would count as shown, and this toggle would close it instead
    // of opening it.
    tray.app->helper().togglePopover();
    ASSERT_TRUE(tray.app->popover().isVisible());
    tray.submitPassword();
    // The pointer now follows the second sheet, which must appear although the first was
    // dismissed.
    sheet = shownSheet();
    ASSERT_NE(sheet, nullptr) << "again at the next opening";
    QTest::mouseClick(sheet->secondaryButton(), Qt::LeftButton);
    // Checked before the wait: the reset request goes out with the click and does not depend on
    // the sheet having closed.
    EXPECT_EQ(tray.events.events, QStringList{"showResetMasterPassword"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }));
}

}  // namespace
