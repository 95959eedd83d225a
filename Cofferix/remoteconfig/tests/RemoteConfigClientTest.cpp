/*
 * Drives the client through whole runs of an application against the emulator's service. ClientRun
 * stands for one start: it writes the defaults file, configures a fresh client and waits for
 * fetches on the main loop. Two runs over the same temporary folder share nothing but what
 * activate() stored there, which is how the tests see what survives a restart. The parameterized
 * part sends bad answers and checks that the stored values still hold.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <string>
#include <variant>

#include "RemoteConfigProject.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "remoteconfig/RemoteConfigValues.h"

using namespace cofferix;
using namespace std::chrono_literals;
using remoteconfigtest::kOffline;
using remoteconfigtest::Project;

namespace {

// A run of the application: a fresh client over the shared cache folder and the defaults file.
struct ClientRun {
    // The defaults file is written anew for each run and always holds the same three values, so
    // any other answer must come from the service or the stored file.
    ClientRun(const QTemporaryDir& cache, const QString& baseURL, dispatch::Clock* clock = nullptr)
        : client(clock) {
        QFile defaults(cache.filePath("RemoteConfigDefaults.json"));
        defaults.open(QIODevice::WriteOnly);
        defaults.write(R"({"DROPBOX_API_KEY": "default-key", "forceUpdate": false, "limit": 3})");
        defaults.close();
        EXPECT_TRUE(client.setDefaultsFromFile(defaults.fileName()));
        EXPECT_TRUE(client.configure({baseURL, apitest::emulator().ca, cache.filePath("cache")}));
    }

    // The completion arrives through the main queue, so the loop has to be run until it has set
    // the status. The lambda may capture the local by reference because the wait happens before
    // this returns.
    RemoteConfigFetchStatus fetch() {
        std::optional<RemoteConfigFetchStatus> status;
        client.fetch(60s, [&](RemoteConfigFetchStatus s, QString) { status = s; });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return status.has_value(); }));
        return status.value_or(RemoteConfigFetchStatus::failure);
    }

    RemoteConfigClient client;
};

TEST(RemoteConfigClient, OfflineFirstStartAnswersTheDefaults) {
    QTemporaryDir cache;
    ClientRun run(cache, kOffline);
    EXPECT_EQ(run.fetch(), RemoteConfigFetchStatus::failure);
    // A failed fetch leaves nothing to activate.
    EXPECT_FALSE(run.client.activate());
    EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "default-key");
    EXPECT_EQ(run.client.text("forceUpdate"), "false");
    EXPECT_EQ(run.client.text("limit"), "3");
    EXPECT_EQ(run.client.text("absent"), std::nullopt);
}

TEST(RemoteConfigClient, ActivatedValuesAnswerInTheNextOfflineRun) {
    QTemporaryDir cache;
    Project project;
    // "limit" is not served, so its default must still answer after activation, while "extra" has
    // no default and is accepted all the same.
    project.set({{"DROPBOX_API_KEY", "served-key"}, {"forceUpdate", true}, {"extra", "x"}});
    {
        // The block destroys the first client, so the offline run below can only learn the served
        // values from the file.
        ClientRun run(cache, project.baseURL());
        ASSERT_EQ(run.fetch(), RemoteConfigFetchStatus::success);
        // Fetched values wait for activation.
        EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "default-key");
        EXPECT_TRUE(run.client.activate());
        EXPECT_EQ(run.client.text("DROPBOX_API_KEY"), "served-key");
        EXPECT_EQ(run.client.text("forceUpdate"), "true");
        EXPECT_EQ(run.client.text("limit"), "3");
    }
    const QFileInfo stored(cache.filePath("cache/remote-config.json"));
    ASSERT_TRUE(stored.exists());
    // Qt reports the owner's rights and the current user's rights separately; for a file of mode
    // 0600 owned by the user running the test, both pairs are set.
    EXPECT_EQ(stored.permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ClientRun offline(cache, kOffline);
    EXPECT_EQ(offline.fetch(), RemoteConfigFetchStatus::failure);
    EXPECT_EQ(offline.client.text("DROPBOX_API_KEY"), "served-key");
    EXPECT_EQ(offline.client.text("extra"), "x");
}

TEST(RemoteConfigClient, ASecondFetchWithinAMinuteIsThrottled) {
    QTemporaryDir cache;
    Project project;
    project.set({{"limit", 5}});
    // Time moves only by advance(), which lets the test stand exactly on the limit: 59 s is
    // throttled, and 59 + 1 = 60 s is not.
    dispatch::testing::FakeClock clock;
    ClientRun run(cache, project.baseURL(), &clock);
    ASSERT_EQ(run.fetch(), RemoteConfigFetchStatus::success);
    clock.advance(59s);
    EXPECT_EQ(run.fetch(), RemoteConfigFetchStatus::throttled);
    // Counts the requests the service logged: the throttled call sent none.
    EXPECT_EQ(project.fetches(), 1u);
    clock.advance(1s);
    EXPECT_EQ(run.fetch(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(project.fetches(), 2u);
}

TEST(RemoteConfigClient, ConfigureOnlyOnce) {
    QTemporaryDir cache;
    Project project;
    project.set({{"limit", 7}});
    ClientRun run(cache, project.baseURL());
    // The refused call names an offline base and another folder. The fetch that then succeeds and
    // the file under "cache" show that the first options stayed in force.
    EXPECT_FALSE(run.client.configure({kOffline, {}, cache.filePath("other")}));
    ASSERT_EQ(run.fetch(), RemoteConfigFetchStatus::success);
    run.client.activate();
    EXPECT_EQ(run.client.text("limit"), "7");
    EXPECT_TRUE(QFileInfo::exists(cache.filePath("cache/remote-config.json")));
}

TEST(RemoteConfigClient, PlainHttpIsNeverConfigured) {
    RemoteConfigClient client;
    EXPECT_FALSE(client.configure({"http://127.0.0.1:1", {}, {}}));
    EXPECT_FALSE(client.isConfigured());
}

// One bad answer. With `values` set, the service itself serves them; without, the fault replaces
// the whole body, which allows answers that the service would not produce.
struct HostileValues {
    const char* name;
    std::optional<nlohmann::json> values;  // set through the service, else `body` of a fault
    std::string body;
};

// Cases print by name.
void PrintTo(const HostileValues& row, std::ostream* out) {
    *out << row.name;
}

class HostileValuesTest : public ::testing::TestWithParam<HostileValues> {};

TEST_P(HostileValuesTest, LeaveTheActiveValuesAsTheyWere) {
    QTemporaryDir cache;
    Project project;
    project.set({{"DROPBOX_API_KEY", "first"}});
    ClientRun run(cache, project.baseURL());
    ASSERT_EQ(run.fetch(), RemoteConfigFetchStatus::success);
    run.client.activate();

    dispatch::testing::FakeClock clock;
    // configure() loads "first" from the folder the earlier run wrote to, so the new client starts
    // with an active value that a bad answer could damage.
    ClientRun later(cache, project.baseURL(), &clock);
    // Declared outside the branch so that the fault lasts through the fetch below.
    std::optional<apitest::ScopedFault> fault;
    if (GetParam().values) {
        project.set(*GetParam().values);
    } else {
        fault.emplace(nlohmann::json{
            {"path", project.path().toStdString()}, {"status", 200}, {"body", GetParam().body}});
    }
    EXPECT_EQ(later.fetch(), RemoteConfigFetchStatus::failure);
    EXPECT_FALSE(later.client.activate());
    EXPECT_EQ(later.client.text("DROPBOX_API_KEY"), "first");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileValuesTest,
    ::testing::Values(
        HostileValues{"notJson", std::nullopt, "<html>"},
        HostileValues{"noValues", std::nullopt, R"({"other": {}})"},
        HostileValues{"tooLarge", nlohmann::json{{"big", std::string(1100 * 1024, 'x')}}, ""},
        HostileValues{"wrongKind", nlohmann::json{{"DROPBOX_API_KEY", 12}}, ""},
        HostileValues{"boolForNumber", nlohmann::json{{"limit", true}}, ""},
        HostileValues{"nested", nlohmann::json{{"x", {{"y", 1}}}}, ""},
        HostileValues{"keyTwice", std::nullopt,
                      R"({"values": {"DROPBOX_API_KEY": "a", "DROPBOX_API_KEY": "b"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
