/*
 * Starts the program's real integrations against the emulator and checks their order, their first
 * requests and that a second start does no harm. The list, the crash reporter and the remote
 * configuration client are process-wide, so what one test starts or records stays for the next.
 */
#include <gtest/gtest.h>

#include "IntegrationsTestSupport.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "shell/integrations/CrashReporter.h"
#include "shell/integrations/Integration.h"
#include "shell/updates/StandardUpdaterController.h"
#include "shell/updates/VexoUpdaterType.h"

using namespace cofferix;
using namespace integrationtest;

namespace {

TEST(Integrations, StartInOrderAndAgainHarmlessly) {
    const auto& list = integrations();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(dynamic_cast<RemoteConfigIntegration*>(list[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CrashReporterIntegration*>(list[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<UpdaterIntegration*>(list[2].get()), nullptr);

    // Both paths contain this run's own project, so requests of other runs at the emulator are not
    // counted.
    const QString values = "/projects/" + runProject() + "/v1/values";
    const QString feed = "/channels/" + runProject() + "/linux/amd64/appcast.json";
    startIntegrations();
    EXPECT_TRUE(RemoteConfigClient::shared().isConfigured());
    EXPECT_TRUE(CrashReporter::shared()->isStarted());
    auto updater = dependencyResolver().resolve<VexoUpdaterType>();
    EXPECT_TRUE(updater->controller().updater().automaticallyChecksForUpdates());
    // The two fetches end in no fixed order, so the wait covers both requests and the updater
    // becoming idle.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return apitest::loggedRequests(values).size() == 1 &&
               apitest::loggedRequests(feed).size() == 1 &&
               !updater->controller().updater().isBusy();
    }));

    // The second start configures nothing anew; its fetch within the minute is throttled.
    startIntegrations();
    // Lets queued work run first, so that a second fetch would have its chance to appear in the
    // count.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(apitest::loggedRequests(values).size(), 1u);
    EXPECT_EQ(RemoteConfigClient::shared().text("DROPBOX_API_KEY"), "");
}

TEST(CrashReportNotifier, BreadcrumbOfAnEmptyControl) {
    // An empty control name is kept as it is, which leaves the leading space.
    EXPECT_EQ(CrashReportNotifier::clickBreadcrumb("", "Toolbar"),
              " was clicked in Toolbar screen");
    EXPECT_EQ(CrashReportNotifier::clickBreadcrumb("lock", "Toolbar"),
              "lock was clicked in Toolbar screen");
    CrashReportNotifier::leaveClickBreadcrumb("", "Recovery key");
    // The shared reporter may hold earlier crumbs, so just the newest is compared.
    EXPECT_EQ(CrashReporter::shared()->breadcrumbs().last(), " was clicked in Recovery key screen");
}

}  // namespace
