// The upgrade through the purchase window against the emulator: the test browser buys on the
// site's upgrade page, and the next activation fetches the new plan once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ApiHarness.h"
#include "PlansTestSupport.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "dispatch/testing/MainLoop.h"
#include "plans/PurchaseScreenViewController.h"
#include "plans/PurchaseWindowController.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;
using namespace planstest;
using Json = nlohmann::json;

namespace {

// The account service's address is fixed at its first use, which the shell's test program makes
// before any case runs: point it at the emulator while the program loads.
const bool kUsesEmulator = [] {
    // Runs during static initialisation. Without the variable, the addresses are left as they are.
    if (std::getenv("COFFERIX_EMULATOR_INFO")) {
        apitest::useEmulator();
    }
    return true;
}();

constexpr auto kPassword = "web secret";

// Joins the real subscription service and the purchase window to the emulator, while dialogs,
// events and timer starts are still recorded. The fake service inside the recorder is replaced, so
// it is never asked.
class UpgradeEndToEnd : public apitest::ApiHarness {
public:
    void SetUp() override {
        // Has to come first: the account, the service and the log used below belong to the base
        // fixture.
        ApiHarness::SetUp();
        // The site account is made with the email of the harness's own account, so that what the
        // browser buys there reaches the user whose plan the application fetches.
        const auto account = apitest::emulatorCall(
            "GET", "/_emulator/accounts/" + QString::number(m_account.userId));
        ASSERT_EQ(account.status, 200);
        m_email = QString::fromStdString(account.body["user"]["email"].get<std::string>());
        ASSERT_EQ(
            apitest::emulatorCall("POST", "/_emulator/site/accounts",
                                  Json{{"email", m_email.toStdString()}, {"password", kPassword}})
                .status,
            204);
        // The storage is shared by the whole process, so a plan stored by an earlier case would
        // otherwise be read here as the starting one. TearDown clears it again for the next case.
        PersistentStorage::shared()->set(defaultsKeys::currentUserServices, std::nullopt);
        m_subscriptions = SubscriptionStatusService::create(m_service, PersistentStorage::shared(),
                                                            m_log.logger());
        m_recording.collaborators.updater.subscriptionService = m_subscriptions;
        m_recording.collaborators.updater.websiteBaseURL = apitest::emulator().origin;
        m_recording.collaborators.updater.openURL = [this](const QUrl& url) { openInBrowser(url); };
        // Made last, because the collaborators are handed over here and must already hold the real
        // service, the emulator's address and the browser starter.
        m_controller = std::make_unique<PurchaseWindowController>(m_recording.collaborators);
    }
    void TearDown() override {
        // A case that ended early may leave the browser running; it is stopped and waited for
        // before the process object goes away.
        if (m_browser.state() != QProcess::NotRunning) {
            m_browser.kill();
            m_browser.waitForFinished();
        }
        PersistentStorage::shared()->set(defaultsKeys::currentUserServices, std::nullopt);
    }

    // The test browser on the page, signed in on the site with this account.
    void openInBrowser(const QUrl& url) {
        m_opened.push_back(url);
        // Starts from the test's own environment so the browser keeps what it needs to run, such
        // as the display; the sign-in data travels this way rather than on the command line.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("COFFERIX_TEST_BROWSER_CA"), apitest::emulator().ca);
        environment.insert(QStringLiteral("COFFERIX_TEST_BROWSER_EMAIL"), m_email);
        environment.insert(QStringLiteral("COFFERIX_TEST_BROWSER_PASSWORD"),
                           QString::fromLatin1(kPassword));
        m_browser.setProcessEnvironment(environment);
        m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the browser, so the click returns at once and the case itself
        // waits for the exit.
        m_browser.start(QStringLiteral(TEST_BROWSER), {url.toString(QUrl::FullyEncoded)});
    }

    std::size_t ourRequestsSince(const QString& path, std::int64_t since) const {
        std::size_t count = 0;
        for (const auto& call : apitest::loggedRequests(path, since)) {
            // Adds 1 for a match and 0 otherwise. Other cases may use the same emulator, so the
            // user must match as well as the exact path; the log keeps the user id as a string.
            count += call["path"] == path.toStdString() &&
                     call["user_id"] == std::to_string(m_account.userId);
        }
        return count;
    }

    PurchaseScreenViewController& screen() { return *m_controller->purchaseScreenViewController(); }
    QWidget& window() { return *m_controller->purchaseWindow(); }

    QString m_email;
    std::shared_ptr<SubscriptionStatusService> m_subscriptions;
    RecordingCollaborators m_recording;
    // Declared after the recorder and the service, and so destroyed before them.
    std::unique_ptr<PurchaseWindowController> m_controller;
    std::vector<QUrl> m_opened;
    QProcess m_browser;
};

TEST_F(UpgradeEndToEnd, BuyInTheBrowserAndTheNextActivationReadsPremium) {
    m_controller->presentPurchaseWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    EXPECT_EQ(m_subscriptions->userPlan(), UserPlan::freemium);

    // Taken before the click, so that the requests read later start with those this click causes.
    const std::int64_t beforeClick = apitest::lastLoggedId();
    screen().upgradeButton()->click();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened.front().toString(),
              apitest::emulator().origin +
                  QStringLiteral("/upgrade/?utm_campaign=cofferix_go_cloud_premium&utm_medium=app"
                                 "&utm_source=linux"));
    // Waiting this way keeps the event loop running, which is also how the process object learns
    // that the browser has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(m_browser.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(m_browser.exitCode(), 0);
    // Cases that run beside this one open the page too: this browser's requests carry its query.
    const std::string query =
        "utm_campaign=cofferix_go_cloud_premium&utm_medium=app&utm_source=linux";
    std::vector<std::string> methods;
    for (const auto& call : apitest::loggedRequests(QStringLiteral("/upgrade/"), beforeClick)) {
        if (call["query"] == query)
            methods.push_back(call["method"].get<std::string>());
    }
    // Their calls interleave with this browser's: the purchase is among them, whatever came last.
    EXPECT_NE(std::find(methods.begin(), methods.end(), "POST"), methods.end());

    // Coming back: the browser had the focus, the purchase window gets it again; the
    // application's own report of its state follows.
    const std::int64_t since = apitest::lastLoggedId();
    QWidget browserWindow;
    browserWindow.show();
    browserWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browserWindow));
    // The return is reported twice, by the window's focus and by the explicit call after it. The
    // two together may cause just one fetch.
    window().activateWindow();
    m_recording.activation.notifyDidBecomeActive();
    // The window closes by itself once the fetch has succeeded, so its hiding marks the result's
    // arrival.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 30000));
    m_recording.activation.notifyDidBecomeActive();
    // A fetch of the test's own after the later activation: a second one of the updater's
    // would have been sent before it.
    bool fetched = false;
    m_subscriptions->updateSubscriptionExpirationInfo(
        [&](const std::optional<CommonError>&) { fetched = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched; }, 30000));
    // Lets work already queued for the main thread finish, so a late event or alert would show up
    // in the counts below.
    dispatch::testing::drainMainQueue();

    // One fetch by the updater and one by the test itself make 2. A third would mean that one of
    // the extra activations had fetched again.
    EXPECT_EQ(ourRequestsSince(QStringLiteral("/v1/users/services"), since), 2u);
    EXPECT_EQ(std::count_if(m_recording.events.begin(), m_recording.events.end(),
                            [](const TrackableEvent& event) {
                                return event.action == EventAction::upgradeToFullVersionResults;
                            }),
              1);
    EXPECT_EQ(m_subscriptions->userPlan(), UserPlan::premium);
    EXPECT_TRUE(m_recording.dialogs->alerts.empty());
    EXPECT_EQ(m_recording.syncTimerStarts, 1);
    ASSERT_FALSE(m_recording.events.empty());
    // The screen's appearance was recorded earlier, so the result must be the last event.
    EXPECT_EQ(m_recording.events.back().action, EventAction::upgradeToFullVersionResults);
    EXPECT_EQ(m_recording.events.back().label, QStringLiteral("Success"));
}

TEST_F(UpgradeEndToEnd, BrokenServicesAnswersKeepTheWindowWithTheNotSubscribedAlert) {
    struct Row {
        const char* name;
        Json fault;
    };
    // A server error, valid JSON of the wrong shape, a body that is no JSON, and an answer cut
    // short. All four must end as a failed check.
    const Row rows[] = {
        {"ServerError", {{"status", 500}}},
        {"NotServices", {{"status", 200}, {"body", R"([{"id": 1, "active": true}])"}}},
        {"NotJson", {{"status", 200}, {"body", "<html>"}}},
        {"CutOff", {{"cut_body_at", 10}}},
    };
    // A first purchase that the failures must not undo.
    ASSERT_EQ(apitest::emulatorCall("POST", "/_emulator/plans/purchase",
                                    Json{{"user_id", m_account.userId}})
                  .status,
              204);
    m_controller->presentPurchaseWindow();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json fault = row.fault;
        // The fault is narrowed to this path and this account, so cases running beside this one
        // keep getting proper answers.
        fault["path"] = "/v1/users/services";
        fault["user_id"] = std::to_string(m_account.userId);
        // Lasts until the end of this round, so each row meets its own fault alone and the click
        // after the loop meets none.
        apitest::ScopedFault scoped(fault);
        // The lists keep growing from row to row, so each round compares with the sizes it started
        // from.
        const std::size_t alerts = m_recording.dialogs->alerts.size();
        const std::size_t events = m_recording.events.size();
        screen().alreadyPurchased()->click();
        // The event is what the wait ends on, so the alert checked next must have been shown by
        // then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_recording.events.size() > events; }, 30000));
        ASSERT_EQ(m_recording.dialogs->alerts.size(), alerts + 1);
        EXPECT_EQ(m_recording.dialogs->alerts.back().content.title,
                  uikit::localizedString(QStringLiteral("user_not_subscribed_alert_text")));
        const TrackableEvent& event = m_recording.events.back();
        EXPECT_EQ(event.action, EventAction::upgradeToFullVersionResults);
        EXPECT_FALSE(event.label.isEmpty());
        // The label has to describe the error: neither a success nor the message for an unpaid
        // account fits a fetch that failed.
        EXPECT_NE(event.label, QStringLiteral("Success"));
        EXPECT_NE(event.label, QStringLiteral("Payment is not received yet"));
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(m_recording.syncTimerStarts, 0);
        // A broken answer must leave the stored plan as it was, and not take premium from it.
        EXPECT_EQ(m_subscriptions->userPlan(), UserPlan::freemium);
    }
    // Once the service answers again, the plan arrives and the window closes.
    screen().alreadyPurchased()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 30000));
    EXPECT_EQ(m_subscriptions->userPlan(), UserPlan::premium);
    // The upgrade page was never opened in this case, so the success is announced with an alert;
    // after a visit to the page it would be silent.
    EXPECT_EQ(m_recording.dialogs->alerts.back().content.title,
              uikit::localizedString(QStringLiteral("user_subscribed_alert_text")));
}

}  // namespace
