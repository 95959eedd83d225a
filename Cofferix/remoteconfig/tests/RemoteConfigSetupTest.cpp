/*
 * Tests the holder together with a real client, using the application's own defaults from its
 * resources. HolderRun configures a client over its own temporary folder and fetches through the
 * holder. The tests follow a value from the service to text() and check when activation happens:
 * only after a success without an error, and not again within the interval.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "RemoteConfigProject.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "remoteconfig/RemoteConfigSetup.h"

using namespace cofferix;
using namespace std::chrono_literals;
using remoteconfigtest::kOffline;
using remoteconfigtest::Project;

namespace {

// One run of the application: a client over a cache folder of the case's own, set up by a holder
// with the application's defaults.
struct HolderRun {
    // The holder's member initializer has already given the client its defaults and interval when
    // this body configures it.
    explicit HolderRun(const QString& baseURL, dispatch::Clock* clock = nullptr) : client(clock) {
        EXPECT_TRUE(client.configure({baseURL, apitest::emulator().ca, cache.filePath("cache")}));
    }

    RemoteConfigFetchStatus fetchAtLaunch() {
        std::optional<RemoteConfigFetchStatus> status;
        holder.fetchAtLaunch([&](RemoteConfigFetchStatus s) { status = s; });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return status.has_value(); }));
        return status.value_or(RemoteConfigFetchStatus::failure);
    }

    // The order of these members matters: the holder is built over a finished client, and on
    // destruction the folder goes last, after the client that uses it.
    QTemporaryDir cache;
    RemoteConfigClient client;
    RemoteConfigSetup holder{client};
};

// Reads the resource with Qt's own parser, so the expected values don't come from the parser under
// test.
QJsonObject applicationDefaults() {
    QFile file(RemoteConfigSetup::defaultsResource());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(RemoteConfigHolder, AFirstRunWithoutNetworkAnswersTheDefaults) {
    const QJsonObject defaults = applicationDefaults();
    ASSERT_TRUE(defaults.contains("DROPBOX_API_KEY"));
    HolderRun run(kOffline);
    EXPECT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::failure);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        EXPECT_EQ(run.client.text(it.key()), it.value().toString()) << it.key().toStdString();
    }
}

TEST(RemoteConfigHolder, OnlyAFetchEndingInSuccessWithoutAnErrorActivates) {
    Project project;
    project.set({{"DROPBOX_API_KEY", "served-key"}});
    HolderRun run(project.baseURL());
    // Values that came but wait for activation.
    std::optional<RemoteConfigFetchStatus> status;
    // Goes to the client directly, past the holder, so that the values arrive but nothing
    // activates them.
    run.client.fetch(60s, [&](RemoteConfigFetchStatus s, QString) { status = s; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return status.has_value(); }));
    ASSERT_EQ(status, RemoteConfigFetchStatus::success);

    // A success status with an error text must not activate; both conditions count.
    run.holder.handleFetchResult(RemoteConfigFetchStatus::success, "the fetch failed half-way");
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "");
    run.holder.handleFetchResult(RemoteConfigFetchStatus::failure, {});
    run.holder.handleFetchResult(RemoteConfigFetchStatus::throttled, {});
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "");
    // The same pending values are activated now, which also shows that the refused calls above did
    // not use them up.
    run.holder.handleFetchResult(RemoteConfigFetchStatus::success, {});
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "served-key");
}

TEST(RemoteConfigHolder, AFailedFetchActivatesNothing) {
    Project project;
    // A value of another kind than its default, then an answer that is no JSON.
    project.set({{"DROPBOX_API_KEY", 5}});
    HolderRun run(project.baseURL());
    EXPECT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::failure);
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "");
    // The body is no JSON, though the status is 200, so the refusal comes from the parser and not
    // from the status check.
    apitest::ScopedFault fault(nlohmann::json{
        {"path", project.path().toStdString()}, {"status", 200}, {"body", "DROPBOX_API_KEY=x"}});
    // Sent at once although no time has passed: only a success starts the interval. Hence the two
    // logged requests below.
    EXPECT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::failure);
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "");
    EXPECT_EQ(project.fetches(), 2u);
}

TEST(RemoteConfigHolder, AGoodFetchActivatesAndASecondWithinAMinuteSendsNothing) {
    Project project;
    project.set({{"DROPBOX_API_KEY", "served-key"}});
    dispatch::testing::FakeClock clock;
    HolderRun run(project.baseURL(), &clock);
    // The holder's interval holds whatever the client had.
    run.client.setConfigSettings({0s});
    // Building a second holder over the same client sets the minimum back from 0 s to 60 s.
    RemoteConfigSetup again(run.client);
    ASSERT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "served-key");

    project.set({{"DROPBOX_API_KEY", "newer-key"}});
    // 59 s after the success the fetch is throttled and the old value stays. One second later the
    // interval is over and the newer value is fetched and activated in one call.
    clock.advance(59s);
    EXPECT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::throttled);
    EXPECT_EQ(project.fetches(), 1u);
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "served-key");
    clock.advance(1s);
    EXPECT_EQ(run.fetchAtLaunch(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(project.fetches(), 2u);
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "newer-key");
}

}  // namespace
