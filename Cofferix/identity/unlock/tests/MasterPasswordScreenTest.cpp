/*
 * Drives the unlock screen through key and mouse events, with the real view model over a scripted
 * unlock and recording doubles. The tests mostly open the screen in a window, submit a password,
 * run the main loop until an answer is recorded, and then check the pane, the alerts and the
 * observer. Whether the opening has begun is read from the right pane's mask, which is cut as the
 * animation starts. The last test places the screen in the main window and follows an unlock until
 * the screen closes.
 */
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "ShellFakes.h"
#include "common/CommonError.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "identity/unlock/MasterPasswordViewModel.h"
#include "identity/unlock/Unlockable.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "identity/unlock/screen/LeftSidePasswordView.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "rx/PublishSubject.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/KeyboardState.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "unlock/testing/UnlockDoubles.h"

namespace unlocktest {
namespace {

using namespace cofferix;

// Setting the flag alone changes nothing on the screen; the tests call refresh() on the observer
// afterwards to have it read.
class FakeKeyboard final : public uikit::KeyboardState {
public:
    bool capsLockEnabled() const override { return on; }
    bool on = false;
};

// Hears the view model as the main view model does.
class ViewModelObserver final : public QObject, public MasterPasswordViewModelDelegate {
public:
    void didUnlock(const CXSecretBytes& key, const CXSecretBytes& password) override {
        unlocked.emplace_back(key.text());
        typed.emplace_back(password.text());
    }
    void showUnlockError(const uikit::WrongPasswordAlertContent&) override {}
    void forgotPassword() override { ++forgot; }
    void unlockAnimationDidFinish() override { ++finished; }

    // The two lists grow together, one entry each per unlock, so typed[1] belongs to the second
    // unlock.
    std::vector<std::string> unlocked, typed;
    int forgot = 0;
    int finished = 0;
};

// Fixture for one screen with its doubles. SetUp adds only the observer; each test calls open
// itself, since it chooses there whether the screen has lockers to wait for.
class MasterPasswordScreen : public ::testing::Test {
public:
    void SetUp() override { m_viewModel.delegates().add(&m_observer); }

    // The screen in a shown, active window of its own.
    void open(bool withLockers) {
        auto keyboard = std::make_unique<FakeKeyboard>();
        // The raw pointer is kept because the observer takes over the keyboard, and the tests
        // still need to flip its flag.
        m_keyboard = keyboard.get();
        m_capsLock = std::make_unique<uikit::CapsLockObserver>(std::move(keyboard));
        // The screen is a child of m_window and is deleted with it. With a null locker handler a
        // correct password starts the opening without waiting.
        m_screen = new MasterPasswordViewController(
            m_viewModel,
            {m_dialogs, withLockers ? m_lockers : nullptr,
             [this](const TrackableEvent& event) { m_events.push_back(event.action); },
             [this](const QString& control, const QString& screen) {
                 // Joined into one string, such as "Unlock in Unlock with pass", so that a single
                 // comparison checks both parts.
                 m_breadcrumbs.push_back(control + " in " + screen);
             },
             m_capsLock.get()},
            &m_window);
        m_window.resize(1000, 640);
        m_screen->resize(1000, 640);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        // The focus checks need an active window, as hasFocus() is false in any other. A failed
        // ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }
    RightSidePasswordTextView& pane() { return *m_screen->rightSidePassView(); }
    uikit::LockerSecureTextField& field() { return *pane().passwordField(); }
    void type(const QString& text) {
        field().setFocus();
        QTest::keyClicks(&field(), text);
    }
    // Opens the screen and submits a password the unlock refuses with `error`; false when no
    // alert came.
    [[nodiscard]] bool refusedWith(const CommonError& error) {
        // Set before anything is submitted, so that the first attempt already fails.
        m_unlock->failure = error;
        open(false);
        type(QStringLiteral("wrong"));
        QTest::keyClick(&field(), Qt::Key_Return);
        // The refusal arrives through the main loop, so the alert has to be waited for.
        return dispatch::testing::runMainUntil([&] { return m_dialogs->alerts.size() == 1; });
    }

    std::shared_ptr<ScriptedUnlock> m_unlock = std::make_shared<ScriptedUnlock>();
    MasterPasswordViewModel m_viewModel{m_unlock};
    ViewModelObserver m_observer;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<RecordingLockersHandler> m_lockers =
        std::make_shared<RecordingLockersHandler>();
    std::vector<EventAction> m_events;
    std::vector<QString> m_breadcrumbs;
    FakeKeyboard* m_keyboard = nullptr;
    std::unique_ptr<uikit::CapsLockObserver> m_capsLock;
    // Members are destroyed in reverse order, so the window and the screen in it go before the
    // caps-lock observer and the view model, both of which must outlive the screen.
    QWidget m_window;
    MasterPasswordViewController* m_screen = nullptr;
};

// Covers both ways to submit, and that the text reaches the unlock unchanged: no trimming, and
// non-ASCII letters as UTF-8.
TEST_F(MasterPasswordScreen, ReturnSubmitsLikeTheButtonAndTheFieldIsEmptiedAtOnce) {
    open(false);
    type(QStringLiteral("p"));
    field().insert(QStringLiteral("\u00e4ssword 1"));  // typed through an input method
    QTest::keyClick(&field(), Qt::Key_Return);
    // Checked without a turn of the loop, so the submit reaches the unlock within the key press.
    // The "ä" arrives as the two bytes C3 A4.
    ASSERT_EQ(m_unlock->passwords, std::vector<std::string>{"p\xc3\xa4ssword 1"});
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_EQ(m_unlock->sources[0], ActionSelectedFrom::mainApp);

    type(QStringLiteral("  second "));
    // The first submit disabled the button and its answer has not been handled yet; enabling it by
    // hand allows a second submit.
    pane().unlockButton()->setEnabled(true);
    QTest::mouseClick(pane().unlockButton(), Qt::LeftButton);
    ASSERT_EQ(m_unlock->passwords.size(), 2u);
    EXPECT_EQ(m_unlock->passwords[1], "  second ") << "submitted exactly as typed";
    // One breadcrumb per submit shows that Return takes the same path as the click.
    EXPECT_EQ(m_breadcrumbs.size(), 2u);
    EXPECT_EQ(m_breadcrumbs[0], "Unlock in Unlock with pass");

    // The answers to both submits come through the main loop.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.unlocked.size() == 2; }));
    EXPECT_EQ(m_observer.typed[1], "  second ");
}

TEST_F(MasterPasswordScreen, AfterAWrongPasswordTheFieldIsEmptyFocusedAndTheButtonEnabled) {
    m_unlock->failure = CommonError::decryptKeyFailed();
    open(false);
    type(QStringLiteral("wrong"));
    QTest::keyClick(&field(), Qt::Key_Return);
    // No loop has run since Return, so this sees the state between the submit and its answer.
    EXPECT_FALSE(pane().unlockButton()->isEnabled()) << "submitting";
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_dialogs->alerts.size() == 1; }));
    const auto& alert = m_dialogs->alerts[0];
    EXPECT_EQ(alert.content.title, CommonError::decryptKeyFailed().errorDescription());
    // A wrong password offers a second button, which is the way to the reset.
    EXPECT_TRUE(alert.content.secondButtonTitle.has_value());
    // The first button means "try again" and runs resetPasswordField, which the next three checks
    // confirm.
    alert.onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_TRUE(pane().unlockButton()->isEnabled());
    EXPECT_TRUE(field().hasFocus());
    EXPECT_EQ(m_observer.forgot, 0);
}

TEST_F(MasterPasswordScreen, AnEmptyFieldIsNotSubmittedAndStaysReady) {
    open(false);
    field().setFocus();
    QTest::keyClick(&field(), Qt::Key_Return);
    // This click can only count as a second empty submit because the first one left the button
    // enabled.
    QTest::mouseClick(pane().unlockButton(), Qt::LeftButton);
    // Runs whatever is still queued, so that a late submit or alert would show up in the checks
    // that expect none.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(m_unlock->passwords.empty());
    EXPECT_TRUE(m_dialogs->alerts.empty());
    EXPECT_TRUE(pane().unlockButton()->isEnabled());
    EXPECT_TRUE(field().hasFocus());
}

// The sheet as the application shows it: Return after a typo is "try again", back to the field.
TEST_F(MasterPasswordScreen, ReturnOnTheWrongPasswordAlertTriesAgainAndTheTextsDiffer) {
    // By now the recording presenter holds the alert but shows nothing; the test builds the real
    // sheet from its content below.
    ASSERT_TRUE(refusedWith(CommonError::decryptKeyFailed()));
    const auto& alert = m_dialogs->alerts[0];
    ASSERT_TRUE(alert.content.subtitle.has_value());
    EXPECT_FALSE(alert.content.subtitle->contains(alert.content.title, Qt::CaseInsensitive))
        << "the subtitle repeats the title";
    uikit::AlertViewController sheet;
    sheet.configure(alert.content);
    // The sheet's buttons are wired to the recorded callbacks, so pressing them acts on the real
    // screen.
    sheet.primaryButtonAction = [&] { alert.onButton(DialogPresenter::AlertButton::first); };
    sheet.secondaryButtonAction = [&] { alert.onButton(DialogPresenter::AlertButton::second); };
    sheet.presentAsSheet(&m_window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Return has to trigger the primary button; if it reached the secondary one, forgot would
    // count 1 and the reset intent would be recorded.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m_observer.forgot, 0);
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(), EventAction::resetMasterPassIntent), 0);
    EXPECT_TRUE(field().text().isEmpty());
    EXPECT_TRUE(pane().unlockButton()->isEnabled());
    // focusWidget() names the window's focused child even while the window is not active, whereas
    // hasFocus() would need the activation to have returned from the sheet.
    EXPECT_EQ(m_window.focusWidget(), &field());
}

// For an error other than a failed key decryption the title is general and the description moves
// to the subtitle, while a wrong password has its description as the title.
TEST_F(MasterPasswordScreen, AnotherFailureShowsThePlainAlertOfThatError) {
    ASSERT_TRUE(refusedWith(CommonError::tokenNotFound()));
    EXPECT_EQ(m_dialogs->alerts[0].content.title, QStringLiteral("Error"));
    EXPECT_EQ(m_dialogs->alerts[0].content.subtitle,
              CommonError::tokenNotFound().errorDescription());
    // Without a second button this alert offers no way to the reset.
    EXPECT_FALSE(m_dialogs->alerts[0].content.secondButtonTitle.has_value());
    m_dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(pane().unlockButton()->isEnabled());
}

TEST_F(MasterPasswordScreen, TheForgotButtonRecordsTheIntentBeforeTheResetIsAskedFor) {
    ASSERT_TRUE(refusedWith(CommonError::decryptKeyFailed()));
    // Holds a copy of the events taken at the moment the reset is asked for; looking at m_events
    // after the click would not prove the order.
    std::vector<EventAction> eventsWhenAsked;
    struct ForgotSpy final : public QObject, public MasterPasswordViewModelDelegate {
        std::function<void()> onForgot;
        void showUnlockError(const uikit::WrongPasswordAlertContent&) override {}
        void forgotPassword() override { onForgot(); }
    } spy;
    spy.onForgot = [&] { eventsWhenAsked = m_events; };
    m_viewModel.delegates().add(&spy);
    m_dialogs->alerts[0].onButton(DialogPresenter::AlertButton::second);
    // The fixture's observer hears the request as well as the spy.
    EXPECT_EQ(m_observer.forgot, 1);
    ASSERT_FALSE(eventsWhenAsked.empty());
    // The intent is the last event in the copy, so it was recorded before the delegates were
    // called.
    EXPECT_EQ(eventsWhenAsked.back(), EventAction::resetMasterPassIntent);
}

TEST_F(MasterPasswordScreen, CapsLockWhileTheFieldIsInactiveChangesTheImageButStaysHidden) {
    open(false);
    QLabel& indicator = *pane().capsLockIndicatorImage();
    field().clearFocus();
    // Called directly as well, so the pane is inactive whatever the focus change has reported.
    pane().textFieldActiveStateChanged(false);
    EXPECT_TRUE(indicator.isHidden());
    m_keyboard->on = true;
    m_capsLock->refresh();
    // The image follows the keyboard while the label is hidden, so it is right as soon as it
    // appears.
    EXPECT_EQ(indicator.property("imageName").toString(), QStringLiteral("capsLockOn"));
    EXPECT_FALSE(indicator.toolTip().isEmpty());
    EXPECT_TRUE(indicator.isHidden());

    // The click makes the field active, which alone brings the indicator into view.
    QTest::mouseClick(&field(), Qt::LeftButton);
    EXPECT_TRUE(pane().shouldCapsLockIndicatorBeShown());
    EXPECT_FALSE(indicator.isHidden());
    m_keyboard->on = false;
    m_capsLock->refresh();
    EXPECT_EQ(indicator.property("imageName").toString(), QStringLiteral("capsLockOff"));
    EXPECT_TRUE(indicator.toolTip().isEmpty());
}

TEST_F(MasterPasswordScreen, WithoutLockersACorrectPasswordPlaysTheAnimationAndReportsOnce) {
    open(false);
    // One show of the window gives exactly one entry event.
    EXPECT_EQ(m_events, std::vector<EventAction>{EventAction::masterPasswordEntryScreen});
    type(QStringLiteral("right"));
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.finished == 1; }));
    // The type stays at Movement after the end, because nothing sets it back.
    EXPECT_EQ(m_screen->currentAnimationType(), uikit::AnimationType::Movement);
    EXPECT_FALSE(pane().mask().isEmpty()) << "the notch is cut";
    dispatch::testing::drainMainQueue();
    // Gives a second report time to arrive; both panes move for the same 0.4 seconds, so an end
    // reported per pane would show up by now.
    QTest::qWait(50);
    EXPECT_EQ(m_observer.finished, 1);
}

TEST_F(MasterPasswordScreen, TheAnimationWaitsForTheFirstMountAndAlsoPlaysWhenItFails) {
    open(true);
    type(QStringLiteral("right"));
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.unlocked.size() == 1; }));
    // A mount in progress is neither of the two states that open the screen.
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::mounting);
    QTest::qWait(20);
    // Rotation is also the initial value, so it shows only that the movement has not begun; the
    // empty mask proves that nothing has started.
    EXPECT_EQ(m_screen->currentAnimationType(), uikit::AnimationType::Rotation);
    EXPECT_TRUE(pane().mask().isEmpty()) << "not started while the mount runs";

    // After a correct password the screen is waiting, so this counts as the failed first mount and
    // opens it.
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::unmounted);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.finished == 1; }));
    // The mount and the empty list would each start an opening; the one already played keeps the
    // count at 1.
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::mounted);
    m_lockers->reportEmptyList();
    QTest::qWait(50);
    EXPECT_EQ(m_observer.finished, 1);
}

// The key handed over another way (the identity just created) mounts the first locker while
// the screen shows: that mount opens it. Checked as the report comes, with no turn of the loop.
TEST_F(MasterPasswordScreen, AMountWithoutAPasswordOpensTheScreenALockUnmountDoesNot) {
    open(true);
    // No password was accepted, so m_waitingForLockers is false and neither report may open the
    // screen.
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::unmounting);
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::unmounted);
    EXPECT_TRUE(pane().mask().isEmpty()) << "the unmounts of a lock leave the screen shut";
    m_lockers->reportState(UserLockersHandlerProtocol::LockerState::mounted);
    // The notch is cut inside the report itself, so it is visible before any animation frame has
    // run.
    EXPECT_FALSE(pane().mask().isEmpty()) << "the opening has not started at the mount";
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.finished == 1; }));
    EXPECT_TRUE(m_unlock->passwords.empty());
}

TEST_F(MasterPasswordScreen, AnEmptyListAfterTheReloadPlaysTheAnimation) {
    open(true);
    type(QStringLiteral("right"));
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.unlocked.size() == 1; }));
    // Runs the callback the screen registered for a reload that finds no lockers, the third way to
    // open besides a mount and a failed first mount.
    m_lockers->reportEmptyList();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.finished == 1; }));
}

TEST_F(MasterPasswordScreen, ALockerListThatNeverAnswersStillOpensAfterThirtySeconds) {
    dispatch::testing::FakeClock clock;
    // In place before the unlock, so that the deadline scheduled by didUnlock runs on the fake
    // clock.
    dispatch::testing::MainClockScope scope(clock);
    open(true);
    type(QStringLiteral("right"));
    QTest::keyClick(&field(), Qt::Key_Return);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.unlocked.size() == 1; }));
    // At 29 seconds the deadline is still one second off and the pane must be whole.
    clock.advance(std::chrono::seconds(29));
    EXPECT_TRUE(pane().mask().isEmpty());
    // 29 + 1 = 30 seconds reaches the deadline, which starts the opening at once.
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(pane().mask().isEmpty());
    // The animation itself runs on Qt's own timing, not on the fake clock, so its end is waited
    // for.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_observer.finished == 1; }));
}

// The main window shows the screen for a user with keys; a correct password goes to the key
// hand-over and, once the animation ends, the screen is gone.
TEST(MasterPasswordScreenInTheWindow, TheUnlockReachesTheMainViewModelAndTheScreenCloses) {
    auto account = std::make_shared<cofferix::testing::FakeAccountState>();
    // One chained assignment sets all four flags, describing a signed-in, verified user who has
    // keys; the window shows the password screen for such an account.
    account->currentUser = account->keys = account->signedIn = account->verified = true;
    QStringList events;
    auto keyUnlock = std::make_shared<cofferix::testing::FakeKeyUnlock>(&events);
    auto unlock = std::make_shared<ScriptedUnlock>();
    MainViewModelCollaborators collaborators;
    collaborators.accountState = account;
    collaborators.keyUnlock = keyUnlock;
    collaborators.masterPassword = std::make_shared<MasterPasswordViewModel>(unlock);
    MainViewModel viewModel(collaborators);
    ScreenFactory screens;
    QPointer<MainWindow> window = new MainWindow(
        viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
    window->show();
    // The window makes the screen itself, so the test looks it up among its children.
    auto* screen = window->findChild<MasterPasswordViewController*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(window->isPasswordScreenPresented());

    // Text is set and the submit called directly, so this test does not depend on the window being
    // active.
    screen->rightSidePassView()->passwordField()->setText(QStringLiteral("right"));
    screen->rightSidePassView()->unlockButtonAction();
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return events.contains(QStringLiteral("handleKeyUnlock")); }));
    // What the validator does after the hand-over: the user's locker list, here without lockers,
    // is rebuilt, and its empty answer lets the screen go.
    AppDependencies::shared().resolve<UserLockersHandlerProtocol>()->reload(
        QStringLiteral("1"), CXSecretBytes::fromText("key"));
    // The screen stays until its opening has ended, so the wait covers both animation steps.
    ASSERT_TRUE(
        dispatch::testing::runMainUntil([&] { return !window->isPasswordScreenPresented(); }));
    EXPECT_TRUE(events.contains(QStringLiteral("handleKeyUnlock")));
    EXPECT_EQ(unlock->passwords, std::vector<std::string>{"right"});
    // Deleted while the view model and the screen factory it was built from are still alive.
    delete window;
}

}  // namespace
}  // namespace unlocktest
