/*
 * Checks the forced update from the served feature document to the visible window, first inside
 * the test process and then with the real program. The fixture cases publish an update, serve a
 * document whose version condition holds or does not hold, and then ask the updater to check,
 * which picks the forced window or the standard dialog. The last case writes a configuration and
 * environment of its own, starts the program against the emulator and follows it through its log
 * files. The document has to be in place before the check or the launch that reads it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include "FeatureFixture.h"
#include "ShellFakes.h"
#include "UpdateTestSupport.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "forceupdate/ForceUpdateViewController.h"
#include "foundation/AppDependencies.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/Termination.h"
#include "shell/updates/VexoUpdateUserDriver.h"
#include "shell/updates/VexoUpdater.h"
#include "uikit/controls/LockerButton.h"

using namespace cofferix;
using json = nlohmann::json;

namespace {

// The feature repository over the emulator's download host and the updater over its feed, with
// an update published: the next check follows the document's forceUpdate flag.
class ForcedUpdateEndToEnd : public flagstest::FeatureFixture {
public:
    ForcedUpdateEndToEnd() {
        // Published before the updater exists, in a channel made for this case, so the feed offers
        // exactly this version. The payload is 2048 filler bytes.
        updatetest::publish(m_channel, "9.0.0", "1", QByteArray(2048, 'p'));
        m_updater = std::make_unique<VexoUpdater>(
            updatetest::emulatorConfiguration(m_channel, m_installer),
            VexoUpdater::Collaborators{m_repository, std::make_shared<ScreenFactory>(), m_dialogs,
                                       m_relauncher, m_log.logger()});
    }

    // Serves the forced update with the condition and fetches it.
    void serveForceUpdate(const char* appVersion) {
        // The condition is spliced into the text without escaping, so it must not contain a quote
        // or a backslash. With ">=0.0.1" the setting reads "appVersion": ">=0.0.1".
        serve(json::parse(
            std::string(R"({"version": 1, "configs": [{"feature": "forceUpdate", "type": "bool",)"
                        R"( "settings": [{"value": true, "weight": 1, "appVersion": ")") +
            appVersion + R"("}]}]})"));
        // A fatal assertion in a helper leaves only the helper, so the case goes on after a failed
        // fetch; the callers therefore check isForceUpdateEnabled() next.
        ASSERT_TRUE(fetch().document);
    }

    const QString m_channel = updatetest::freshChannel();
    updatetest::InstallerScript m_installer;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<updatetest::RecordingRelauncher> m_relauncher =
        std::make_shared<updatetest::RecordingRelauncher>();
    // Declared after the objects it was built from and so destroyed before them.
    std::unique_ptr<VexoUpdater> m_updater;
};

TEST_F(ForcedUpdateEndToEnd, TheFlagOpensTheForcedWindowAndClosesEveryOther) {
    // The main window with a mounted locker, which its closing unmounts.
    auto lockers = std::make_shared<cofferix::testing::FakeLockers>();
    LockerStatus mounted;
    mounted.mount = LockerStatus::Mount::mounted;
    lockers->lockers = {mounted};
    // The fakes stand in for account and inactivity; the lockers fake is kept in a variable
    // because the case later reads its unmount count and mount status.
    MainViewModel viewModel({std::make_shared<cofferix::testing::FakeAccountState>(),
                             std::make_shared<cofferix::testing::FakeInactivityService>(),
                             lockers});
    ScreenFactory screens;
    // A QPointer turns null if the window is deleted, so the case can tell a closed window from a
    // destroyed one.
    QPointer<MainWindow> main = new MainWindow(
        viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
    main->show();
    // A window the updater has no reference to; it shows that the forced window closes more than
    // the main one.
    QWidget preferences;
    preferences.setObjectName("preferencesWindow");
    preferences.show();

    serveForceUpdate(">=0.0.1");
    ASSERT_TRUE(m_repository->isForceUpdateEnabled());
    m_updater->checkForUpdates();
    VexoUpdateUserDriver& driver = m_updater->userDriver();
    // The check finishes on the main loop, so the case has to keep that loop running until the
    // driver has a window.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return driver.window() != nullptr; }));
    QWidget* window = driver.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    // Guards the calls on main below: the window must have been closed but not deleted.
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->isVisible());
    // Exactly one call: closing the main window unmounts the locker, and nothing repeats it.
    EXPECT_EQ(lockers->unmountCalls, 1);
    EXPECT_EQ(lockers->lockers[0].mount, LockerStatus::Mount::unmounted);
    EXPECT_FALSE(preferences.isVisible());
    // Covers top-level windows the case did not create itself; the object name in the message
    // identifies the one left open.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        EXPECT_TRUE(other == window || !other->isVisible()) << other->objectName().toStdString();
    }
    // The forced path leaves the standard updater's controller uncreated and raises no alert.
    EXPECT_FALSE(m_updater->hasController());
    EXPECT_TRUE(m_dialogs->alerts.empty());
    ForceUpdateViewController* screen = driver.viewController();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(window->isAncestorOf(screen));
    EXPECT_EQ(screen->viewModel().currentState(), ForceUpdateState::update);
    // isVisible() also requires every ancestor to be visible, so this covers the window around the
    // screen as well.
    EXPECT_TRUE(screen->buttonsStackView()->isVisible());

    // Quitting from it ends the application's loop, with the flag set.
    QTimer::singleShot(0, screen, [screen] { screen->secondaryButton()->click(); });
    // Ends the loop with 1 after 60 seconds if the quit never arrives, so the case fails on the
    // exit code instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(terminateNowFlag.load());
    // Quitting from the update state must not start an installation.
    EXPECT_TRUE(m_installer.calls().isEmpty());
    // The window has no parent, so the case deletes it itself, while the view model and the screen
    // factory it was given still exist.
    delete main;
}

// The counterpart of the case above: the flag is served as true, but its condition excludes the
// running version. An application at 1.0.0, for example, fails "<0.0.1" and so gets the ordinary
// dialog.
TEST_F(ForcedUpdateEndToEnd, AConditionThatDoesNotHoldRunsTheStandardUpdater) {
    QWidget other;
    other.setObjectName("otherWindow");
    other.show();
    serveForceUpdate("<0.0.1");
    EXPECT_FALSE(m_repository->isForceUpdateEnabled());
    m_updater->checkForUpdates();
    // The recorded alert marks the end of the check, so the state below is read only after it.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_dialogs->alerts.empty(); }));
    EXPECT_TRUE(m_updater->hasController());
    EXPECT_FALSE(m_updater->hasUpdater());
    EXPECT_EQ(m_updater->userDriver().window(), nullptr);
    // Other windows are closed only on the forced path.
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(m_dialogs->alerts.back().content.firstButtonTitle, "Install and Relaunch");
}

}  // namespace

namespace {

// The log files' text so far.
QString logText(const QString& folder) {
    // Reads everything again on each call, as the program may have added lines or files. A folder
    // that does not exist yet gives an empty list and so an empty text, which lets the caller poll
    // from the start.
    QString text;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.log"}, QDir::Files)) {
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly)) {
            text += QString::fromUtf8(log.readAll());
        }
    }
    return text;
}

// The program as a person starts it, against the emulator, with a feature document and an update
// feed of the case's own: the forced window replaces the main window at launch.
TEST(ForcedUpdateEndToEndProgram, TheLaunchOpensTheForcedWindow) {
    const QString channel = updatetest::freshChannel();
    updatetest::publish(channel, "9.0.0", "1", QByteArray(2048, 'p'));
    // The random part makes the path unique to this run, so the request count at the end includes
    // no other test's fetches.
    const QString path =
        "/apps/test/" + QUuid::createUuid().toString(QUuid::Id128) + "/CofferixLinux.json";
    // The emulator answers 204 once the document is stored; without it the launch would have no
    // flag to follow, so the case stops here.
    ASSERT_EQ(apitest::emulatorCall(
                  "POST", "/_emulator/cdn/document?path=" + path,
                  json::parse(R"({"version": 1, "configs": [{"feature": "forceUpdate",)"
                              R"( "type": "bool", "settings": [{"value": true, "weight": 1,)"
                              R"( "appVersion": ">=0.0.1"}]}]})"))
                  .status,
              204);

    // Declared before the process object and so removed after it; the folder holds the
    // configuration, the settings and the logs of the started program.
    QTemporaryDir home;
    const QString origin = apitest::emulator().origin;
    // The service addresses lead to the emulator, and the update feed to this case's channel.
    const json config = {
        {"accountBaseURL", origin.toStdString()},
        {"accountStagingBaseURL", origin.toStdString()},
        {"cloudStorageBaseURL", origin.toStdString()},
        {"cloudStorageStagingBaseURL", origin.toStdString()},
        {"caBundle", apitest::emulator().ca.toStdString()},
        {"mqttHost", "127.0.0.1"},
        {"mqttPort", 1},
        {"updates.baseURL", updatetest::channelBaseURL(channel).toStdString()},
        {"updates.publicKey", updatetest::emulatorInfoValue("updates_public_key").toStdString()},
        {"remoteConfig.baseURL", origin.toStdString()},
        {"crashReports.baseURL", origin.toStdString()},
        {"crashReports.apiKey",
         updatetest::emulatorInfoValue("crash_reports_api_key").toStdString()},
        {"analytics.baseURL", origin.toStdString()},
        {"marketing.baseURL", origin.toStdString()}};
    QFile configFile(home.filePath("cofferix.json"));
    ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
    configFile.write(QByteArray::fromStdString(config.dump()));
    // Closing writes out the buffered text, which must be on disk before the program starts and
    // reads it.
    configFile.close();

    // Starts from the test's own environment, so the program keeps what it needs to run, and then
    // overrides single variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("COFFERIX_CONFIG_FILE", configFile.fileName());
    environment.insert("COFFERIX_DOWNLOAD_URL", origin);
    // The account-service client trusts the CAs of this variable, not of the file.
    environment.insert("COFFERIX_CA_BUNDLE", apitest::emulator().ca);
    environment.insert("COFFERIX_FEATURE_DOCUMENT_PATH", path);
    // Lets the program create its windows without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Each base folder gets a directory inside the temporary one, so the user's own settings are
    // neither read nor changed, and the logs land where the path below expects them.
    for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        QDir(home.path()).mkdir(folder);
        environment.insert(folder, home.filePath(folder));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    // Error output goes straight to the test's own, where it helps to explain a failed launch.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(COFFERIX_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted());

    const QString logs = home.filePath("XDG_CACHE_HOME/com.cofferix.Cofferix/Logs");
    // The windows of another process cannot be inspected from here, so the logged screen event
    // serves as the sign that the forced window opened.
    const bool shown = dispatch::testing::runMainUntil(
        [&] { return logText(logs).contains("Screen: startScreen"); }, std::chrono::seconds(60));
    const QString text = logText(logs);
    // Stopped before the assertions, so a failed check does not leave the program running. The log
    // text was read beforehand and is printed on failure.
    program.terminate();
    program.waitForFinished();
    ASSERT_TRUE(shown) << text.toStdString();
    EXPECT_TRUE(text.contains("Successfully fetched features: forceUpdate"));
    // The main view model's start awaits one; the launch fetches it once more.
    EXPECT_EQ(apitest::loggedRequests(path).size(), 2u);
}

}  // namespace
