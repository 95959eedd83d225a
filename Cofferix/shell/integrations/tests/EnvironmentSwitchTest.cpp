/*
 * Tests the environment switch screen and the coordinator that opens it. The EnvironmentSwitch
 * tests follow the screen's path: choose, confirm, press the notice's button, wait for the
 * sign-out to finish, then quit a second later. Fakes stand in for the sign-out, the dialogs and
 * the quit, so a test can stop between two steps and check that the next has not happened yet. The
 * QASettingsMenu tests build a real main window and check the shortcut and the life of the opened
 * screen.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QShortcut>
#include <QTemporaryDir>

#include "ShellFakes.h"
#include "VexoLogger/Logger.h"
#include "api/AppConfiguration.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/integrations/ChangeEnvironmentViewController.h"
#include "shell/integrations/QASettingsMenuCoordinator.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"

using namespace cofferix;
using namespace std::chrono_literals;
using Environment = AppConfiguration::Environment;

namespace {

// A sign-out the test finishes itself, as another part of the application would.
class ManualLogout final : public LogoutServicePort {
public:
    // Only records the request. Delegates hear nothing until finish(), which leaves the sign-out
    // pending for as long as a test needs.
    void logout(ActionSelectedFrom origin) override { requests.push_back(origin); }
    void finish() {
        delegates.invoke(
            [](LogoutServiceDelegate& delegate) { delegate.didLogout(); });
    }
    std::vector<ActionSelectedFrom> requests;
};

// A shown switch screen with its own settings folder, a hand-finished sign-out, recorded dialogs
// and a counter in place of the real quit.
struct SwitchHarness {
    explicit SwitchHarness(std::optional<QString> stored = std::nullopt) {
        if (stored) {
            // Must come before the screen is made, since storedEnvironment() reads this value for
            // the screen's starting environment.
            settings->set(defaultsKeys::cofferixAppEnvironment, *stored);
        }
        // The run's environment is what the store held at its start.
        screen = new ChangeEnvironmentViewController(
            {logout, dialogs, settings, AppConfiguration::storedEnvironment(*settings),
             [this] { ++quits; }});
        screen->show();
    }
    // The screen has no parent, so it is deleted here; the QPointer would be null if it were
    // already gone, and deleting null does nothing.
    ~SwitchHarness() { delete screen; }

    void choose(const QString& text) { screen->environmentSelector()->setCurrentText(text); }

    // Declared before settings, whose file lies in this folder: it is created first and removed
    // last.
    QTemporaryDir folder;
    std::shared_ptr<PersistentStorage> settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    std::shared_ptr<ManualLogout> logout = std::make_shared<ManualLogout>();
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    QPointer<ChangeEnvironmentViewController> screen;
    int quits = 0;
};

// The delayed quit runs on the main queue's clock, which the tests move.
class EnvironmentSwitch : public ::testing::Test {
protected:
    // The scope holds on to the clock, so the clock is declared first and outlives it. The fixture
    // is built before the test body, so the screens made there already run on this clock.
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope{clock};
};

TEST_F(EnvironmentSwitch, ListsProductionThenStaging) {
    SwitchHarness h;
    QComboBox* selector = h.screen->environmentSelector();
    ASSERT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->itemText(0), "production");
    EXPECT_EQ(selector->itemText(1), "staging");
    // Nothing is stored in the new folder, so the starting environment falls back to production.
    EXPECT_EQ(selector->currentText(), "production");
    EXPECT_EQ(h.screen->initialEnv(), "production");
    EXPECT_EQ(h.screen->windowTitle(), "Change Environment");
    EXPECT_EQ(h.screen->width(), ChangeEnvironmentViewController::kWidth);
}

TEST_F(EnvironmentSwitch, ConfirmingTheCurrentEnvironmentClosesWithoutWriting) {
    SwitchHarness h;
    // The selection still equals the starting environment, so confirming is no change: no write,
    // no notice, no sign-out.
    h.screen->confirmButton()->click();
    EXPECT_FALSE(h.screen->isVisible());
    EXPECT_FALSE(h.settings->hasStoredValue(StoredKey::cofferixAppEnvironment));
    EXPECT_TRUE(h.dialogs->alerts.empty());
    EXPECT_TRUE(h.logout->requests.empty());
    EXPECT_EQ(h.quits, 0);
}

TEST_F(EnvironmentSwitch, ConfirmingTheOtherWritesItThenSignsOutAndQuitsASecondLater) {
    SwitchHarness h;
    h.choose("staging");
    h.screen->confirmButton()->click();
    // Written before the notice shows; nothing else happens until its button is pressed.
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    EXPECT_EQ(h.settings->get(defaultsKeys::cofferixAppEnvironment), "staging");
    EXPECT_EQ(h.dialogs->alerts[0].content.title,
              "App will quit and need to be restarted to apply the change");
    EXPECT_EQ(h.dialogs->alerts[0].content.firstButtonTitle, "OK");
    EXPECT_TRUE(h.logout->requests.empty());
    EXPECT_TRUE(h.screen->isVisible());

    // Plays the user's press of OK by calling the callback the recorded alert was given.
    h.dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(h.screen->isChangeConfirmed());
    ASSERT_EQ(h.logout->requests.size(), 1u);
    EXPECT_EQ(h.logout->requests[0], ActionSelectedFrom::mainApp);
    // The sign-out has been requested but not finished, so the screen stays open.
    EXPECT_TRUE(h.screen->isVisible());

    // The finished sign-out closes the screen and starts the one-second delay.
    h.logout->finish();
    EXPECT_FALSE(h.screen->isVisible());
    // 999 ms is just short of the delay and the next millisecond completes it, which pins the
    // delay to exactly 1000 ms.
    clock.advance(999ms);
    EXPECT_EQ(h.quits, 0);
    clock.advance(1ms);
    EXPECT_EQ(h.quits, 1);
}

TEST_F(EnvironmentSwitch, ASignOutOfAnotherPartDoesNotQuit) {
    SwitchHarness h;
    // Chosen but not confirmed: the screen hears of the sign-out below and must ignore it.
    h.choose("staging");
    h.logout->finish();
    // Twice the quit delay, so a quit wrongly scheduled by the sign-out would show up.
    clock.advance(2s);
    EXPECT_TRUE(h.screen->isVisible());
    EXPECT_EQ(h.quits, 0);
}

TEST_F(EnvironmentSwitch, NobodySignedInGoesStraightToTheDelayedQuit) {
    QTemporaryDir folder;
    auto settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    auto dialogs = std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    int quits = 0;
    // Made directly rather than through SwitchHarness, because the sign-out here must be the one
    // that finishes at once.
    ChangeEnvironmentViewController screen({std::make_shared<NobodySignedInLogout>(), dialogs,
                                            settings, Environment::production, [&] { ++quits; }});
    screen.show();
    screen.environmentSelector()->setCurrentText("staging");
    screen.confirmButtonAction();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    dialogs->alerts[0].onButton(DialogPresenter::AlertButton::first);
    // NobodySignedInLogout calls didLogout() inside logout(), so the screen is already closed when
    // the button's callback returns.
    EXPECT_FALSE(screen.isVisible());
    clock.advance(1s);
    EXPECT_EQ(quits, 1);
}

TEST_F(EnvironmentSwitch, TheScreenDrawsItsBackground) {
    // A stored value takes the place of the production fallback seen in the tests above.
    SwitchHarness h("staging");
    EXPECT_EQ(h.screen->environmentSelector()->currentText(), "staging");
    // grab() renders the widget into a pixmap, so the colours don't depend on what else is on the
    // display.
    const QImage shot = h.screen->grab().toImage();
    ASSERT_EQ(shot.width(), ChangeEnvironmentViewController::kWidth);
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(35, 38, 42));
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(35, 38, 42));
    // The confirm button's gradient shows below the pop-up.
    const QRect confirm = h.screen->confirmButton()->geometry();
    // Taken three pixels below the button's top edge, in the middle of its width. The checks ask
    // for a clearly blue tone instead of an exact colour, as a gradient changes from row to row.
    const QColor middle = shot.pixelColor(confirm.center().x(), confirm.top() + 3);
    EXPECT_GT(middle.blue(), middle.red());
    EXPECT_GT(middle.blue(), 150);
}

// A real main window over fake account, inactivity and locker services.
struct MainWindowHarness {
    MainWindowHarness() {
        window = new MainWindow(
            viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
        window->show();
    }
    // Deletes the window while viewModel and screens, which it was given, still exist; members are
    // destroyed after this body.
    ~MainWindowHarness() { delete window; }

    MainViewModel viewModel{{std::make_shared<cofferix::testing::FakeAccountState>(),
                             std::make_shared<cofferix::testing::FakeInactivityService>(),
                             std::make_shared<cofferix::testing::FakeLockers>()}};
    ScreenFactory screens;
    QPointer<MainWindow> window;
};

TEST(QASettingsMenu, TheShortcutOpensTheSwitchOverTheMainWindow) {
    MainWindowHarness h;
    // Passing true makes the test independent of whether the build has the switch option.
    QASettingsMenuCoordinator coordinator(std::make_shared<MainWindowAccessProvider>(), true);
    coordinator.installShortcut();
    ASSERT_NE(coordinator.shortcut(), nullptr);
    EXPECT_EQ(coordinator.shortcut()->key(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E));
    EXPECT_EQ(coordinator.shortcut()->parent(), h.window.data());
    // Emits the signal directly, so the test needs no keyboard focus or active window.
    emit coordinator.shortcut()->activated();
    ASSERT_NE(coordinator.presented(), nullptr);
    EXPECT_EQ(coordinator.presented()->parentWidget(), h.window.data());
    EXPECT_EQ(coordinator.presented()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(coordinator.presented()->isVisible());
    coordinator.presented()->cancelButton()->click();
    // Closing hides the screen at once but deletes it later, so either a null pointer or a hidden
    // screen is accepted here.
    EXPECT_FALSE(coordinator.presented() && coordinator.presented()->isVisible());
    // No event loop runs in the test, so the pending deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(coordinator.presented(), nullptr);
}

TEST(QASettingsMenu, NoShortcutWithTheOptionOff) {
    MainWindowHarness h;
    QASettingsMenuCoordinator coordinator(std::make_shared<MainWindowAccessProvider>(), false);
    coordinator.installShortcut();
    EXPECT_EQ(coordinator.shortcut(), nullptr);
    // Looks in the window itself too, in case a shortcut was added without the coordinator keeping
    // it.
    EXPECT_TRUE(h.window->findChildren<QShortcut*>("qaEnvironmentShortcut").isEmpty());
}

TEST(QASettingsMenu, NothingWithoutAMainWindow) {
    // Enabled, so the missing window is the one thing that can stop it.
    QASettingsMenuCoordinator coordinator(std::make_shared<MainWindowAccessProvider>(), true);
    coordinator.installShortcut();
    coordinator.changeEnvironment();
    EXPECT_EQ(coordinator.shortcut(), nullptr);
    EXPECT_EQ(coordinator.presented(), nullptr);
}

}  // namespace
