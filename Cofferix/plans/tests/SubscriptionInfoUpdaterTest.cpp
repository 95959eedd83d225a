/*
 * Pins down what the subscription updater does between a click and the fetched result. A check
 * starts either directly or, after the upgrade page was opened, at the next activation; both end
 * in the same completion, which the case answers after setting the plan. From the failure, the
 * plan and the remembered source follow the alert, the success callback, the sync timers and one
 * tracked event. The table covers these combinations, and the single cases cover repeated
 * activations, mixed paths, lifetime and absent collaborators.
 */
#include <gtest/gtest.h>

#include "PlansTestSupport.h"
#include "plans/SubscriptionInfoUpdater.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;
using namespace planstest;

namespace {

using Source = SubscriptionInfoUpdater::Source;

constexpr auto kUpgradePage =
    "https://www.example.org/upgrade/"
    "?utm_campaign=cofferix_go_cloud_premium&utm_medium=app&utm_source=linux";

// One way into the check, the answer it gets, and the effects expected of it.
struct ResultCase {
    const char* name;
    bool viaBrowser;  // the upgrade page first, then the application's activation
    std::optional<CommonError> failure;
    UserPlan plan;
    const char* alertKey;  // nullptr: no alert
    bool onSuccess;
    bool syncTimers;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const ResultCase& row, std::ostream* out) {
    *out << row.name;
}

// A failure alerts on both paths, whereas a success alerts only after the direct check. onSuccess
// needs just a fetch without failure, so it holds for freemium too; the sync timers also need a
// paid plan. The failure rows carry premium on purpose: a failed fetch must start nothing even
// when the plan reads as paid.
const ResultCase kResults[] = {
    {"AlreadyPurchasedWhileFreemium", false, std::nullopt, UserPlan::freemium,
     "user_not_subscribed_alert_text", true, false},
    {"BackFromTheBrowserAfterAPurchase", true, std::nullopt, UserPlan::premium, nullptr, true,
     true},
    {"NetworkFailureAfterAlreadyPurchased", false, CommonError::offline(), UserPlan::premium,
     "user_not_subscribed_alert_text", false, false},
    {"FailureAfterTheBrowser", true, CommonError::failedToDecode(), UserPlan::premium,
     "user_not_subscribed_alert_text", false, false},
    {"AlreadyPurchasedBusiness", false, std::nullopt, UserPlan::business,
     "user_subscribed_alert_text", true, true},
    {"BackFromTheBrowserStillFreemium", true, std::nullopt, UserPlan::freemium, nullptr, true,
     false},
};

class SubscriptionInfoUpdaterResults : public ::testing::TestWithParam<ResultCase> {};

TEST_P(SubscriptionInfoUpdaterResults, AlertCallbackEventAndSyncTimers) {
    const ResultCase& row = GetParam();
    RecordingCollaborators r;
    int successes = 0;
    SubscriptionInfoUpdater updater(r.collaborators.updater, Source::other, [&] { ++successes; });
    if (row.viaBrowser) {
        updater.openUpgradePage();
        EXPECT_TRUE(r.service->completions.empty());
        r.activation.notifyDidBecomeActive();
    } else {
        updater.updateSubscriptionExpirationInfo();
    }
    ASSERT_EQ(r.service->completions.size(), 1u);
    // Set after the fetch began and before it is answered, so the updater passes only if it judges
    // the plan at the time of the answer.
    r.service->plan = row.plan;
    r.service->answer(row.failure);

    if (row.alertKey) {
        ASSERT_EQ(r.dialogs->alerts.size(), 1u);
        const auto& alert = r.dialogs->alerts.front().content;
        EXPECT_EQ(alert.title, uikit::localizedString(row.alertKey));
        EXPECT_NE(alert.title, row.alertKey);
        EXPECT_FALSE(alert.subtitle);
        EXPECT_EQ(alert.firstButtonTitle, uikit::localizedString(QStringLiteral("close")));
        EXPECT_FALSE(alert.secondButtonTitle);
    } else {
        EXPECT_TRUE(r.dialogs->alerts.empty());
    }
    EXPECT_EQ(successes, row.onSuccess ? 1 : 0);
    EXPECT_EQ(r.syncTimerStarts, row.syncTimers ? 1 : 0);
    ASSERT_EQ(r.events.size(), 1u);
    const TrackableEvent& event = r.events.front();
    EXPECT_EQ(event.category, EventCategory::userOnboarding);
    EXPECT_EQ(event.action, EventAction::upgradeToFullVersionResults);
    // The failure is looked at before the plan: offline with premium expects the error's
    // description, not "Success".
    const QString label = row.failure ? row.failure->errorDescription()
                          : row.plan == UserPlan::freemium
                              ? QStringLiteral("Payment is not received yet")
                              : QStringLiteral("Success");
    EXPECT_EQ(event.label, label);
    EXPECT_FALSE(event.label.isEmpty());
    EXPECT_EQ(event.value, 0);
    EXPECT_FALSE(event.cm1 || event.cd2 || event.cd3);
    // Opening the page switches the source for good; the direct check leaves it as it was
    // constructed.
    EXPECT_EQ(updater.source(), row.viaBrowser ? Source::openUrl : Source::other);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(SubscriptionInfoUpdater, SubscriptionInfoUpdaterResults,
                         ::testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubscriptionInfoUpdater, OpensTheUpgradePageAndFetchesOnceForSeveralActivations) {
    RecordingCollaborators r;
    SubscriptionInfoUpdater updater(r.collaborators.updater, Source::other, {});
    updater.openUpgradePage();
    // Opening twice still leaves a single wait: the three activations below give one fetch, not
    // two.
    updater.openUpgradePage();
    ASSERT_EQ(r.opened.size(), 2u);
    EXPECT_EQ(r.opened.front().toString(), QString::fromLatin1(kUpgradePage));
    EXPECT_TRUE(updater.waitsForActivation());
    r.activation.notifyDidBecomeActive();
    r.activation.notifyDidBecomeActive();
    r.activation.notifyDidBecomeActive();
    EXPECT_EQ(r.service->completions.size(), 1u);
    EXPECT_FALSE(updater.waitsForActivation());
    // Opened again, the next activation fetches again.
    updater.openUpgradePage();
    r.activation.notifyDidBecomeActive();
    EXPECT_EQ(r.service->completions.size(), 2u);
}

TEST(SubscriptionInfoUpdater, SourceStaysOpenUrlSoTheAlreadyPurchasedSuccessIsSilent) {
    RecordingCollaborators r;
    int successes = 0;
    SubscriptionInfoUpdater updater(r.collaborators.updater, Source::other, [&] { ++successes; });
    updater.openUpgradePage();
    // The already-purchased button before any activation ends the wait.
    updater.updateSubscriptionExpirationInfo();
    // The direct check has taken the place of the awaited one, so this activation must add no
    // second fetch.
    r.activation.notifyDidBecomeActive();
    ASSERT_EQ(r.service->completions.size(), 1u);
    r.service->plan = UserPlan::premium;
    r.service->answer();
    // Success with a paid plan after a direct check would normally alert. Having opened the page
    // earlier keeps it silent, while the callback still runs.
    EXPECT_EQ(updater.source(), Source::openUrl);
    EXPECT_TRUE(r.dialogs->alerts.empty());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(r.events.back().label, QStringLiteral("Success"));
}

TEST(SubscriptionInfoUpdater, AResultAfterTheUpdaterIsGoneDoesNothing) {
    RecordingCollaborators r;
    int successes = 0;
    auto updater = std::make_unique<SubscriptionInfoUpdater>(r.collaborators.updater, Source::other,
                                                             [&] { ++successes; });
    updater->updateSubscriptionExpirationInfo();
    // The service still holds the completion, so answering it reaches an updater that no longer
    // exists; it has to notice that and leave every collaborator alone.
    updater.reset();
    r.service->plan = UserPlan::premium;
    r.service->answer();
    EXPECT_TRUE(r.dialogs->alerts.empty());
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(r.syncTimerStarts, 0);
}

TEST(SubscriptionInfoUpdater, WithoutSyncStarterOrValidSiteNothingStartsOrOpens) {
    RecordingCollaborators r;
    // An empty callback would throw if called, so a paid plan must get past it without a call.
    r.collaborators.updater.startSyncTimers = nullptr;
    r.collaborators.updater.websiteBaseURL = QStringLiteral("not a site");
    // The owner's callback may end the updater; the event is still reported.
    std::unique_ptr<SubscriptionInfoUpdater> updater;
    updater = std::make_unique<SubscriptionInfoUpdater>(r.collaborators.updater, Source::other,
                                                        [&] { updater.reset(); });
    updater->openUpgradePage();
    EXPECT_TRUE(r.opened.empty());
    // Though no page opened, this activation must still fetch: with nothing pending, answer()
    // below would throw.
    r.activation.notifyDidBecomeActive();
    r.service->plan = UserPlan::premium;
    r.service->answer();
    EXPECT_FALSE(updater);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events.front().label, QStringLiteral("Success"));
}

TEST(SubscriptionInfoUpdater, TheUpgradePageAddressIsBuiltFromTheSite) {
    // The port has to survive, and the path is added to a site given without a trailing slash.
    EXPECT_EQ(SubscriptionInfoUpdater::upgradePageURL(QStringLiteral("https://127.0.0.1:8443"))
                  .toString(),
              QStringLiteral("https://127.0.0.1:8443/upgrade/?utm_campaign=cofferix_go_cloud_"
                             "premium&utm_medium=app&utm_source=linux"));
    EXPECT_FALSE(SubscriptionInfoUpdater::upgradePageURL(QString()).isValid());
}

}  // namespace
