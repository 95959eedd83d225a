#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "ShellFakes.h"
#include "UpdateTestSupport.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "dispatch/testing/MainLoop.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "forceupdate/ForceUpdateViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/updates/BuildVersionView.h"
#include "shell/updates/StandardUpdaterController.h"
#include "shell/updates/VexoUpdateUserDriver.h"
#include "shell/updates/VexoUpdater.h"
#include "uikit/controls/BuildVersionLabel.h"

using namespace cofferix;
using namespace updatetest;
using dispatch::testing::runMainUntil;

namespace {

// The flags with the forced update switched by the case.
class SwitchableFeature final : public FeatureRepositoryProtocol {
public:
    rx::Observable<VexoCDNResponse> fetchFeatures() override {
        return rx::Observable<VexoCDNResponse>::empty();
    }
    bool isForceUpdateEnabled() const override { return on; }
    bool isBusinessAccountsEnabled() const override { return false; }
    bool isShareOptionEnabled() const override { return false; }
    bool isShareComingSoonEnabled() const override { return false; }
    UserPlan userPlan() const override { return UserPlan::freemium; }
    void setUserPlan(UserPlan) override {}
    bool on = false;
};

QByteArray package() {
    return QByteArray(2048, 'p');
}

struct UpdaterHarness {
    explicit UpdaterHarness(bool forced) {
        feature->on = forced;
        const auto record = publish(channel, "9.0.0", "1", package());
        const QString url = QString::fromStdString(record["url"].get<std::string>());
        packagePath = url.mid(url.indexOf("/packages/"));
    }

    VexoUpdater& updater() {
        if (!m_updater) {
            m_updater = std::make_unique<VexoUpdater>(
                emulatorConfiguration(channel, installer),
                VexoUpdater::Collaborators{feature, std::make_shared<ScreenFactory>(), dialogs,
                                           relauncher, log.logger()});
        }
        return *m_updater;
    }
    ForceUpdateViewModel& screen() { return updater().userDriver().viewModel(); }
    QWidget* forcedWindow() { return updater().userDriver().window(); }

    const QString channel = freshChannel();
    QString packagePath;  // this harness's own package: cases run side by side
    InstallerScript installer;
    std::shared_ptr<SwitchableFeature> feature = std::make_shared<SwitchableFeature>();
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<RecordingRelauncher> relauncher = std::make_shared<RecordingRelauncher>();
    apitest::LogCapture log;

private:
    std::unique_ptr<VexoUpdater> m_updater;
};

std::size_t feedRequests(const QString& channel) {
    return apitest::loggedRequests("/channels/" + channel).size();
}

std::size_t packageRequests(const UpdaterHarness& h, std::int64_t since) {
    return apitest::loggedRequests(h.packagePath, since).size();
}

TEST(ForcedUpdate, FollowsTheDriverTableFromStartToRelaunch) {
    UpdaterHarness h(true);
    QWidget other;
    other.setObjectName("otherWindow");
    other.show();

    // Start checks at once; the found update takes over the screen.
    h.updater().start();
    ASSERT_TRUE(runMainUntil([&] { return h.forcedWindow() != nullptr; }));
    EXPECT_FALSE(h.updater().hasController());
    EXPECT_EQ(feedRequests(h.channel), 1u);
    EXPECT_TRUE(h.forcedWindow()->isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(h.updater().userDriver().viewController()->objectName(), "forceUpdateScreen");
    EXPECT_EQ(h.screen().currentState(), ForceUpdateState::update);

    // "restart" while the screen offers the update does not answer the engine.
    const std::int64_t since = apitest::lastLoggedId();
    h.screen().completionButtonAction(ForceUpdateStateAction::restart);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(packageRequests(h, since), 0u);
    EXPECT_EQ(h.screen().currentState(), ForceUpdateState::update);

    h.screen().primaryAction();
    EXPECT_EQ(h.screen().currentState(), ForceUpdateState::downloading);
    ASSERT_TRUE(
        runMainUntil([&] { return h.screen().currentState() == ForceUpdateState::restart; }));
    EXPECT_EQ(packageRequests(h, since), 1u);

    // In the restart state "update" does nothing; "restart" installs and relaunches.
    h.screen().completionButtonAction(ForceUpdateStateAction::update);
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(h.installer.calls().isEmpty());
    h.screen().primaryAction();
    EXPECT_TRUE(h.updater().isUpdateInProgress());
    ASSERT_TRUE(runMainUntil([&] { return h.relauncher->relaunches == 1; }));
    EXPECT_EQ(h.installer.calls().size(), 1);

    const auto lines = h.log.lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("UpdateEngine: "), std::string::npos) << line;
    }
    EXPECT_EQ(h.log.count("UpdateEngine: showExtractionReceivedProgress 1"), 1u);
    EXPECT_EQ(h.log.count("UpdateEngine: showInstallingUpdate"), 1u);
}

TEST(ForcedUpdate, RefusedUpdateShowsTheErrorState) {
    UpdaterHarness h(true);
    publish(h.channel, "9.0.1", "1", package(), "signature");
    h.updater().checkForUpdates();
    ASSERT_TRUE(runMainUntil([&] { return !h.updater().updater().isBusy(); }));
    EXPECT_EQ(h.screen().currentState(), ForceUpdateState::error);
    EXPECT_TRUE(h.installer.calls().isEmpty());
}

TEST(ForcedUpdate, EveryErrorStepGivesTheErrorState) {
    UpdaterHarness h(true);
    VexoUpdateUserDriver& driver = h.updater().userDriver();
    const std::vector<std::function<void()>> steps = {
        [&] { driver.showUpdaterError({}, [] {}); },
        [&] { driver.showUpdateNotFound({}, [] {}); },
        [&] { driver.showUpdateReleaseNotesFailedToDownload({}); },
        [&] { driver.dismissUpdateInstallation(); },
    };
    for (const auto& step : steps) {
        h.screen().updateState(ForceUpdateState::downloading);
        step();
        EXPECT_EQ(h.screen().currentState(), ForceUpdateState::error);
    }
    EXPECT_EQ(h.log.count("UpdateEngine: dismissUpdateInstallation"), 1u);
}

TEST(ForcedUpdate, TheWindowShowsTheScreen) {
    UpdaterHarness h(true);
    h.updater().userDriver().showUpdateInFocus();
    QWidget* window = h.forcedWindow();
    ASSERT_NE(window, nullptr);
    window->resize(480, 320);
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The screen fills the window edge to edge (its background on both sides of a row), with its
    // white title in the middle.
    EXPECT_EQ(shot.pixelColor(1, 1), shot.pixelColor(shot.width() - 2, 1));
    EXPECT_EQ(shot.pixelColor(1, shot.height() - 2),
              shot.pixelColor(shot.width() - 2, shot.height() - 2));
    EXPECT_LT(shot.pixelColor(1, 1).lightness(), 60);
    bool title = false;
    for (int y = shot.height() / 3; y < 2 * shot.height() / 3 && !title; ++y) {
        for (int x = shot.width() / 3; x < 2 * shot.width() / 3 && !title; ++x) {
            title = shot.pixelColor(x, y).lightness() > 230;
        }
    }
    EXPECT_TRUE(title);
}

TEST(StandardUpdate, CheckForUpdatesNeverShowsTheForcedScreen) {
    UpdaterHarness h(false);
    h.updater().checkForUpdates();
    ASSERT_TRUE(runMainUntil([&] { return !h.dialogs->alerts.empty(); }));
    EXPECT_FALSE(h.updater().hasUpdater());
    EXPECT_EQ(h.forcedWindow(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_NE(window->objectName(), "forceUpdateWindow");
    }
    // The downloaded update offers "Install and Relaunch" or "Later"; later installs nothing.
    const auto alert = h.dialogs->alerts.back();
    EXPECT_EQ(alert.content.firstButtonTitle, "Install and Relaunch");
    EXPECT_EQ(alert.content.secondButtonTitle, "Later");
    alert.onButton(DialogPresenter::AlertButton::second);
    EXPECT_FALSE(h.updater().controller().updater().isBusy());
    EXPECT_TRUE(h.installer.calls().isEmpty());
}

TEST(StandardUpdate, CheckAlwaysAnswers) {
    UpdaterHarness h(false);
    // Up to date: the running version is published.
    publish(h.channel, "1.4.2", "30", package());
    h.updater().checkForUpdates();
    ASSERT_TRUE(runMainUntil([&] { return !h.dialogs->alerts.empty(); }));
    EXPECT_EQ(h.dialogs->alerts.back().content.title, "Cofferix is up to date");
    publish(h.channel, "9.1.0", "1", package(), "hash");
    h.updater().checkForUpdates();
    ASSERT_TRUE(runMainUntil([&] { return h.dialogs->alerts.size() == 2; }));
    EXPECT_EQ(h.dialogs->alerts.back().content.title, "Cofferix could not update");
    EXPECT_TRUE(h.installer.calls().isEmpty());
}

TEST(StandardUpdate, StartTurnsOnAutomaticChecksAndDownloads) {
    UpdaterHarness h(false);
    h.updater().start();
    const UpdateEngine& engine = h.updater().controller().updater();
    EXPECT_TRUE(engine.automaticallyChecksForUpdates());
    EXPECT_TRUE(engine.automaticallyDownloadsUpdates());
    // The background check downloads the update and then asks.
    ASSERT_TRUE(runMainUntil([&] { return !h.dialogs->alerts.empty(); }));
    EXPECT_EQ(h.dialogs->alerts.back().content.firstButtonTitle, "Install and Relaunch");
    h.dialogs->alerts.back().onButton(DialogPresenter::AlertButton::first);
    ASSERT_TRUE(runMainUntil([&] { return h.relauncher->relaunches == 1; }));
    EXPECT_EQ(h.installer.calls().size(), 1);
}

TEST(BuildVersionView, LabelLiesInsideTheView) {
    BuildVersionView view;
    view.resize(200, view.sizeHint().height());
    view.show();
    const QRect label = view.label()->geometry();
    EXPECT_EQ(label.left(), 14);
    EXPECT_EQ(label.top(), 4);
    EXPECT_EQ(view.width() - label.right() - 1, 4);
    EXPECT_EQ(view.height() - label.bottom() - 1, 4);
    EXPECT_TRUE(view.rect().contains(label));
    EXPECT_TRUE(view.label()->text().startsWith("Build: "));
}

}  // namespace
