#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include "account/user/UserState.h"
#include "foundation/AppDependencies.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ShellServices.h"
#include "shell/Termination.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/ServiceRegistration.h"
#include "shell/app/TerminationController.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarApp.h"
#include "signin/NotificationCenterConnectionPort.h"

namespace cofferix {
namespace {

MainWindow* mainWindow() {
    return dependencyResolver().resolve<MainWindowAccessProviderProtocol>()->firstMainWindow();
}

// The program's registration, once for the whole test program.
class AppDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool registered = [] {
            dependencyResolver().registerDependencies(registerApplicationServices);
            installKitServices();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(AppDelegateTest, OpenRequestsBeforeTheLaunchReachTheServiceAfterIt) {
    AppDelegate delegate;
    QList<QUrl> opened;
    bool launchedWhenOpened = false;
    delegate.setFileOpening([&](const QList<QUrl>& urls) {
        opened += urls;
        launchedWhenOpened = delegate.hasFinishedLaunching();
    });
    delegate.open({QUrl("cofferix://acknowledgements")});
    delegate.start();
    delegate.open({QUrl("cofferix://second")});
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));
    EXPECT_EQ(opened,
              (QList<QUrl>{QUrl("cofferix://acknowledgements"), QUrl("cofferix://second")}));
    EXPECT_TRUE(launchedWhenOpened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    delete mainWindow();
}

// Closing the window (Quit ends the program: the wiring's starts quit with Ctrl+Q).
TEST_F(AppDelegateTest, AClosedWindowMovesIntoTheTrayAndASecondStartBringsItBack) {
    AppDelegate delegate;
    delegate.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    MainWindow* window = mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(delegate.mode(), AppMode::Window);

    requestTermination(TerminationOrigin::lastWindowClosed);
    EXPECT_FALSE(delegate.termination().hasTerminated());
    EXPECT_EQ(delegate.mode(), AppMode::Tray);
    // Without a tray on this desktop the window stays reachable, minimised.
    EXPECT_TRUE(window->isMinimized() || !window->isVisible());

    delegate.activate();
    EXPECT_EQ(delegate.mode(), AppMode::Window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
    delete window;
}

TEST_F(AppDelegateTest, TheLaunchWritesTheAutostartEntryAndTheChoiceRemovesIt) {
    AppDelegate delegate;
    delegate.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/autostart/com.cofferix.Cofferix.launcher.desktop");
    EXPECT_TRUE(QFile::exists(entry));
    delegate.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));
    delegate.setLaunchAtLogin(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    delete mainWindow();
}

using ShownStatusItem = testing::RecordingStatusItem;

TEST_F(AppDelegateTest, TheTrayShowsTheSignOutOfTheSharedUserState) {
    AppDelegate delegate;
    delegate.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));
    ShownStatusItem item;
    TrayBarAppHelper& tray = delegate.tray()->helper();
    tray.setStatusItem(&item);
    tray.updateStatusItem(TrayState::newChangesPending());
    for (const auto& listener : UserState::shared()->userLogoutListeners) {
        listener();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return item.image ==
               TrayStateHandler::presentation(TraySyncState::loggedOut(), false).imageName;
    }));
    tray.setStatusItem(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    delete mainWindow();
}

// The launch step over a port that records what it is asked.
class RecordingConnectionPort final : public NotificationCenterConnectionPort {
public:
    bool connecting = false;
    int fetches = 0;
    bool isConnectedOrConnecting() const override { return connecting; }
    void fetchConfig() override { ++fetches; }
    void disconnect() override {}
};

TEST(NotificationLaunchStep, FetchesOnceWhenSignedInAndDisconnected) {
    struct Case {
        bool signedIn;
        bool connecting;
        int fetches;
    };
    for (const Case& row : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        RecordingConnectionPort port;
        port.connecting = row.connecting;
        startNotificationConnection(&port, row.signedIn);
        EXPECT_EQ(port.fetches, row.fetches) << row.signedIn << row.connecting;
    }
    startNotificationConnection(nullptr, true);
}

}  // namespace
}  // namespace cofferix
