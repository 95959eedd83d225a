#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "FeatureFixture.h"
#include "ShellFakes.h"
#include "UpdateTestSupport.h"
#include "dispatch/testing/MainLoop.h"
#include "forceupdate/ForceUpdateViewController.h"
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
        updatetest::publish(m_channel, "9.0.0", "1", QByteArray(2048, 'p'));
        m_updater = std::make_unique<VexoUpdater>(
            updatetest::emulatorConfiguration(m_channel, m_installer),
            VexoUpdater::Collaborators{m_repository, std::make_shared<ScreenFactory>(), m_dialogs,
                                       m_relauncher, m_log.logger()});
    }

    // Serves the forced update with the condition and fetches it.
    void serveForceUpdate(const char* appVersion) {
        serve(json::parse(
            std::string(R"({"version": 1, "configs": [{"feature": "forceUpdate", "type": "bool",)"
                        R"( "settings": [{"value": true, "weight": 1, "appVersion": ")") +
            appVersion + R"("}]}]})"));
        ASSERT_TRUE(fetch().document);
    }

    const QString m_channel = updatetest::freshChannel();
    updatetest::InstallerScript m_installer;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<updatetest::RecordingRelauncher> m_relauncher =
        std::make_shared<updatetest::RecordingRelauncher>();
    std::unique_ptr<VexoUpdater> m_updater;
};

TEST_F(ForcedUpdateEndToEnd, TheFlagOpensTheForcedWindowAndClosesEveryOther) {
    QMainWindow main;
    main.setObjectName("mainWindow");
    main.show();
    QWidget preferences;
    preferences.setObjectName("preferencesWindow");
    preferences.show();

    serveForceUpdate(">=0.0.1");
    ASSERT_TRUE(m_repository->isForceUpdateEnabled());
    m_updater->checkForUpdates();
    VexoUpdateUserDriver& driver = m_updater->userDriver();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return driver.window() != nullptr; }));
    QWidget* window = driver.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(preferences.isVisible());
    for (QWidget* other : QApplication::topLevelWidgets()) {
        EXPECT_TRUE(other == window || !other->isVisible()) << other->objectName().toStdString();
    }
    EXPECT_FALSE(m_updater->hasController());
    EXPECT_TRUE(m_dialogs->alerts.empty());
    ForceUpdateViewController* screen = driver.viewController();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(window->isAncestorOf(screen));
    EXPECT_EQ(screen->viewModel().currentState(), ForceUpdateState::update);
    EXPECT_TRUE(screen->buttonsStackView()->isVisible());

    // Quitting from it ends the application's loop, with the flag set.
    QTimer::singleShot(0, screen, [screen] { screen->secondaryButton()->click(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(terminateNowFlag.load());
    EXPECT_TRUE(m_installer.calls().isEmpty());
}

TEST_F(ForcedUpdateEndToEnd, AConditionThatDoesNotHoldRunsTheStandardUpdater) {
    QWidget other;
    other.setObjectName("otherWindow");
    other.show();
    serveForceUpdate("<0.0.1");
    EXPECT_FALSE(m_repository->isForceUpdateEnabled());
    m_updater->checkForUpdates();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_dialogs->alerts.empty(); }));
    EXPECT_TRUE(m_updater->hasController());
    EXPECT_FALSE(m_updater->hasUpdater());
    EXPECT_EQ(m_updater->userDriver().window(), nullptr);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(m_dialogs->alerts.back().content.firstButtonTitle, "Install and Relaunch");
}

}  // namespace
