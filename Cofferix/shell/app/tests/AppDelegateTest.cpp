/*
 * Runs the application delegate through real launches inside one test process and checks what
 * comes out of them: integration order, queued open requests, tray and window mode, the autostart
 * entry, the hand-over from a second start and the tray icon. The services are registered once,
 * and the cases share that registration and a process-wide launch record, so leftovers of one case
 * are visible to the next. A launching case therefore starts a delegate, spins the event loop
 * until the awaited state appears, and deletes the main window at its end. The last test needs no
 * launch and checks the notification step alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ShownAlert.h"
#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "browser/actions/ViewSwitchHandler.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "foundation/AppDependencies.h"
#include "rx/PublishSubject.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/ShellServices.h"
#include "shell/Termination.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/ServiceRegistration.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/TerminationController.h"
#include "shell/integrations/Integration.h"
#include "shell/menus/Menu.h"
#include "shell/opening/FileOpeningService.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarApp.h"
#include "signin/NotificationCenterConnectionPort.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

// Null until a launch has made its window, so the cases wait on it before they use or delete it.
MainWindow* mainWindow() {
    return dependencyResolver().resolve<MainWindowAccessProviderProtocol>()->firstMainWindow();
}

// The program's feature repository, whose document a case can hold back until it lets it go.
class HeldFeatures final : public FeatureRepositoryProtocol {
public:
    explicit HeldFeatures(std::shared_ptr<FeatureRepositoryProtocol> real)
        : m_real(std::move(real)) {}

    // Call before the launch fetches: a fetch made earlier already has the real repository's
    // answer and is not held back.
    void hold() { m_held = std::make_shared<rx::PublishSubject<VexoCDNResponse>>(); }
    // The held document fails, as a request without an answer would.
    void release() {
        // Moving the pointer out empties m_held before the error goes out, so a fetch made in
        // reaction to it already reaches the real repository. Needs a hold() before it, as the
        // subject is used unchecked.
        const auto held = std::move(m_held);
        held->onError(std::make_exception_ptr(std::runtime_error("no feature document")));
    }

    rx::Observable<VexoCDNResponse> fetchFeatures() override {
        // The choice falls when fetchFeatures is called; an observable handed out during a hold
        // stays tied to that subject.
        return m_held ? m_held->asObservable() : m_real->fetchFeatures();
    }
    bool isForceUpdateEnabled() const override { return m_real->isForceUpdateEnabled(); }
    bool isBusinessAccountsEnabled() const override { return m_real->isBusinessAccountsEnabled(); }
    bool isShareOptionEnabled() const override { return m_real->isShareOptionEnabled(); }
    bool isShareComingSoonEnabled() const override { return m_real->isShareComingSoonEnabled(); }
    UserPlan userPlan() const override { return m_real->userPlan(); }
    void setUserPlan(UserPlan plan) override { m_real->setUserPlan(plan); }

private:
    std::shared_ptr<FeatureRepositoryProtocol> m_real;
    std::shared_ptr<rx::PublishSubject<VexoCDNResponse>> m_held;
};

// Stands in for one launch integration: its start goes into the shared record.
class RecordingIntegration final : public Integration {
public:
    RecordingIntegration(std::string name, std::shared_ptr<std::vector<std::string>> started)
        : m_name(std::move(name)), m_started(std::move(started)) {}
    void start() override { m_started->push_back(m_name); }

private:
    std::string m_name;
    std::shared_ptr<std::vector<std::string>> m_started;
};

// What the launches leave behind for the cases to inspect. The integrations share ownership of
// `started`, so a case empties the vector in place; a new vector would not be seen by integrations
// already made.
struct LaunchRecord {
    std::shared_ptr<std::vector<std::string>> started =
        std::make_shared<std::vector<std::string>>();
    int listsMade = 0;
    std::shared_ptr<HeldFeatures> features;
};

// Built at first use and kept until the process ends, so the maker, the registration and the cases
// all work on the same record.
LaunchRecord& launchRecord() {
    static LaunchRecord record;
    return record;
}

// The program's registration, once for the whole test program, with recording integrations in
// the launch list's place (no case meets the outside facilities) and the features held by the
// case that asks.
class AppDelegateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static's initialiser runs once per process, even if the suite is set up again, as
        // with repeated runs.
        static const bool registered = [] {
            setIntegrationsMakerForTesting([] {
                LaunchRecord& record = launchRecord();
                // Counts the calls of the maker, which tells a list that is used again from one
                // made anew.
                ++record.listsMade;
                IntegrationList list;
                for (const char* name : {"remote configuration", "crash reporter", "updater"}) {
                    list.push_back(std::make_unique<RecordingIntegration>(name, record.started));
                }
                return list;
            });
            dependencyResolver().registerDependencies([](DependencySet& set) {
                registerApplicationServices(set);
                // The program's own repository is taken out before the wrapper is stored under the
                // same type, so that the wrapper has the real one to forward to.
                launchRecord().features =
                    std::make_shared<HeldFeatures>(set.require<FeatureRepositoryProtocol>());
                set.store<FeatureRepositoryProtocol>(launchRecord().features);
            });
            installKitServices();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(AppDelegateTest, LaunchIntegrationsStartInOrderOnceTheFeaturesHaveAnswered) {
    LaunchRecord& record = launchRecord();
    // Earlier launches in this process may have added their names; the checks below compare the
    // whole vector.
    record.started->clear();
    record.features->hold();
    AppDelegate delegate;
    delegate.start();
    // Launched, with the feature document outstanding: the integrations wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));
    // One more round of events lets a start that was merely queued run now, so that the emptiness
    // below means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(record.started->empty());

    record.features->release();
    // The wait ends at the third name; the comparison after the next round of events is exact, so
    // a fourth start or a different order fails there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.started->size() >= 3; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(*record.started,
              (std::vector<std::string>{"remote configuration", "crash reporter", "updater"}));
    // The count is not reset between cases: 1 means a single list for the whole process so far.
    EXPECT_EQ(record.listsMade, 1);

    // The browser's view switch reaches the application's View and then Go menu.
    std::vector<std::string> rebuilt;
    ASSERT_NE(Menu::mainMenu(), nullptr);
    Menu::mainMenu()->setViewMenuRebuild([&] { rebuilt.push_back("view"); });
    Menu::mainMenu()->setGoMenuRebuild([&] { rebuilt.push_back("go"); });
    // The tracking callbacks do nothing here; the case looks just at the two menu rebuilds and
    // their order.
    ViewSwitchHandler(
        ViewTypeStoreCollaborators{.trackCurrentLockerEvent = [](EventAction, const QString&) {},
                                   .trackViewModeSelection = [](ViewModeLabel, double) {}})
        .switchTo(ViewType::icon);
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"view", "go"}));
    // Both callbacks hold a reference to the local `rebuilt`, so they are taken out before it goes
    // out of scope.
    Menu::mainMenu()->setViewMenuRebuild(nullptr);
    Menu::mainMenu()->setGoMenuRebuild(nullptr);

    // Another launch of the run starts the same list again.
    startIntegrations();
    // Three names from the launch and three from this call make 6, while listsMade stays at 1: the
    // same integration objects were started twice.
    EXPECT_EQ(record.started->size(), 6u);
    EXPECT_EQ(record.listsMade, 1);
    // Removes the window so that the next case does not find it through mainWindow() and take it
    // for its own.
    delete mainWindow();
}

TEST_F(AppDelegateTest, OpenRequestsBeforeTheLaunchReachTheServiceAfterIt) {
    AppDelegate delegate;
    QList<QUrl> opened;
    bool launchedWhenOpened = false;
    delegate.setFileOpening([&](const QList<QUrl>& urls) {
        opened += urls;
        // Read inside the handler, since after the wait below the flag would be true whenever the
        // URLs had come.
        launchedWhenOpened = delegate.hasFinishedLaunching();
    });
    delegate.open({QUrl("cofferix://acknowledgements")});
    delegate.start();
    // Falls between start() and the end of the launch, so it has to queue behind the first URL.
    delegate.open({QUrl("cofferix://second")});
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));
    // Comparing the whole list checks the order and also that neither URL is delivered twice.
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

    // No quit is chosen here, so in Window mode decideTermination reaches its last rule, cancel
    // with moveIntoTray: the process goes on and the mode becomes Tray.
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
    // Built here from the configuration directory rather than asked of the delegate, so that a
    // change of the entry's name or place fails the case.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/autostart/com.cofferix.Cofferix.launcher.desktop");
    EXPECT_TRUE(QFile::exists(entry));
    delegate.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));
    // Turns the choice on again, so that the case does not leave it switched off.
    delegate.setLaunchAtLogin(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    delete mainWindow();
}

using testing::shownAlert;

// This test is the running Cofferix on the session bus. The helper, run as Dolphin runs it, opens
// the URL through an xdg-open that starts `Cofferix <url>` as the desktop's entry would; that
// second start hands it over, and this instance asks about exactly the two folders.
TEST_F(AppDelegateTest, FileManagerHandOverEndToEnd) {
    SingleInstance instance(QDBusConnection::sessionBus(), vexo::appLogger());
    // Needs a session bus on which no other instance owns the name; with an owner the outcome is
    // handedOver, without a bus it is alone, and the case stops here.
    ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::first);
    AppDelegate delegate;
    // The delegate is the connection's context object, so the connection ends with it; it is
    // destroyed before `instance`, which is declared earlier.
    QObject::connect(&instance, &SingleInstance::openRequested, &delegate,
                     [&delegate](const QList<QUrl>& urls) { delegate.open(urls); });
    delegate.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.hasFinishedLaunching(); }));

    // The names carry characters that a URL must escape. Decoded once too often, "100%41+" would
    // become "100A+", and a bare "&" or "+" could be read as query syntax.
    const QStringList folders = {QDir::home().filePath(QStringLiteral("Holiday photos")),
                                 QDir::home().filePath(QStringLiteral("Notes & 100%41+"))};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QTemporaryDir desktop;
    // Nothing creates this file yet; its appearance later shows that a second start has ended.
    const QString ends = desktop.filePath(QStringLiteral("second-start"));
    QFile opener(desktop.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // Runs the program with the URL and then appends the URL and the exit status as one line.
    opener.write(
        "#!/bin/sh\n\"$COFFERIX_PROGRAM\" \"$1\"\necho \"$1 $?\" >>\"$COFFERIX_SECOND_START\"\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The temporary directory comes first in PATH, so this xdg-open is found ahead of the
    // desktop's.
    environment.insert("PATH", desktop.path() + ':' + environment.value("PATH"));
    environment.insert("COFFERIX_PROGRAM", QStringLiteral(COFFERIX_PROGRAM));
    environment.insert("COFFERIX_SECOND_START", ends);
    environment.insert("HOME", QDir::homePath());
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(
        QFileInfo(QStringLiteral(COFFERIX_PROGRAM)).path() + QStringLiteral("/cofferix-convert"),
        folders);
    // Blocks without running this thread's event loop, so the handed-over URL is dealt with in the
    // waits that follow.
    ASSERT_TRUE(helper.waitForFinished());
    EXPECT_EQ(helper.exitCode(), 0);

    const QString question = uikit::localizedString(QStringLiteral("convert_folders_alert_title"));
    // The long limit leaves room for a whole program start in another process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert(question) != nullptr; }, 60000));
    // The full text is compared, so a missing, additional or wrongly decoded folder shows up.
    EXPECT_EQ(
        shownAlert(question)->subtitleLabel()->text(),
        uikit::formatLocalized(uikit::localizedString(QStringLiteral("convert_folders_alert_body")),
                               {conversionFolderList(folders)}));
    // The second start ended with 0 once it had handed the URL over.
    QFile second(ends);
    // The shell creates the file before echo writes to it, hence the wait for a size above zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.exists() && second.size() > 0; }, 60000));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // The space before the 0 matters: a status such as 10 also ends in "0" but does not match.
    EXPECT_TRUE(second.readAll().endsWith(" 0\n"));
    shownAlert(question)->secondaryButton()->click();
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
    // Puts a different state up first, so that the logged-out image seen later must come from the
    // listeners.
    tray.updateStatusItem(TrayState::newChangesPending());
    // Calls the listeners directly in place of a real sign-out; the tray changes only if the
    // launch has connected it to this shared state.
    for (const auto& listener : UserState::shared()->userLogoutListeners) {
        listener();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return item.image ==
               TrayStateHandler::presentation(TraySyncState::loggedOut(), false).imageName;
    }));
    // `item` is declared after the delegate and so destroyed before it; the tray must let go of
    // the pointer first.
    tray.setStatusItem(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }));
    delete mainWindow();
}

// The launch step over a port that records what it is asked.
class RecordingConnectionPort final : public NotificationCenterConnectionPort {
public:
    // Set by the case to play a connection that is already up or on its way.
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
    // Of the three rows, only signed in with no connection expects a fetch; each row gets a fresh
    // port, so the counts do not add up.
    for (const Case& row : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        RecordingConnectionPort port;
        port.connecting = row.connecting;
        startNotificationConnection(&port, row.signedIn);
        EXPECT_EQ(port.fetches, row.fetches) << row.signedIn << row.connecting;
    }
    // A missing port has to be accepted even when signed in; the check is that the call returns.
    startNotificationConnection(nullptr, true);
}

}  // namespace
}  // namespace cofferix
