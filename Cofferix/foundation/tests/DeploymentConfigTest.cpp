/*
 * Exercises loading from real files in temporary directories. A table of small JSON texts drives
 * one parameterised test, which expects either a clean load or an error naming the file and the
 * key at fault. Separate tests cover the values that result from a partial file and the error for
 * a file that does not exist.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <QTemporaryDir>

#include "foundation/DeploymentConfig.h"

namespace {

using cofferix::DeploymentConfig;
using cofferix::LoadedConfig;

// The name becomes the suffix of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
struct FileCase {
    const char* name;
    QByteArray text;
    // Empty: the file loads.
    QString errorPart;
};

class DeploymentConfigFiles : public testing::TestWithParam<FileCase> {};

TEST_P(DeploymentConfigFiles, LoadsOrNamesTheFileAndTheKey) {
    // The directory and the file in it are deleted when this object goes out of scope, so each
    // case starts from an empty place.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cofferix.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().text);
    // Closing flushes the buffered text; without it fromFile() could open a file that is still
    // empty.
    file.close();
    const LoadedConfig loaded = DeploymentConfig::fromFile(path);
    // For a case that loads, success is all that is checked, with the loader's own error printed
    // if it fails. The resulting values are left to the override test below.
    if (GetParam().errorPart.isEmpty()) {
        ASSERT_TRUE(loaded.config) << loaded.error.toStdString();
        return;
    }
    // A failed load must give no configuration at all, not one with the keys read before the
    // fault.
    EXPECT_FALSE(loaded.config);
    EXPECT_TRUE(loaded.error.startsWith(QStringLiteral("Configuration file ") + path))
        << loaded.error.toStdString();
    EXPECT_TRUE(loaded.error.contains(GetParam().errorPart)) << loaded.error.toStdString();
    // Start-up errors are promised as one line, so text taken over from the parser must not break
    // it.
    EXPECT_FALSE(loaded.error.contains(u'\n'));
}

// The refused texts go from outside in: broken JSON, the wrong outer shape, an unknown key, then
// values its reader turns down. Ports are tried as text, as a fraction and beyond 65535; addresses
// with plain http and with no host; mail with a query and with no domain. "{}" loads because every
// key is optional. The last two cases hold several accepted keys at once, so one wrong refusal
// fails the whole case.
INSTANTIATE_TEST_SUITE_P(
    Config, DeploymentConfigFiles,
    testing::Values(
        FileCase{"Empty", "{}", {}}, FileCase{"NotJson", "{\"mqttPort\": ", "not valid JSON"},
        FileCase{"NotAnObject", "[1]", "not a JSON object"},
        FileCase{"UnknownKey", "{\"mqttHots\": \"x\"}", "unknown key \"mqttHots\""},
        FileCase{"TextForPort", "{\"mqttPort\": \"1883\"}", "key \"mqttPort\""},
        FileCase{"FractionalPort", "{\"mqttPort\": 18.5}", "key \"mqttPort\""},
        FileCase{"PortOutOfRange", "{\"mqttPort\": 70000}", "key \"mqttPort\""},
        FileCase{"NumberForURL", "{\"accountBaseURL\": 1}", "key \"accountBaseURL\""},
        FileCase{"PlainHttpFeed", "{\"updates.baseURL\": \"http://127.0.0.1:1\"}",
                 "key \"updates.baseURL\""},
        FileCase{"PlainHttpConfig", "{\"remoteConfig.baseURL\": \"http://h\"}",
                 "key \"remoteConfig.baseURL\""},
        FileCase{"NoHostReports", "{\"crashReports.baseURL\": \"https://\"}",
                 "key \"crashReports.baseURL\""},
        FileCase{"PlainHttpAnalytics", "{\"analytics.baseURL\": \"http://h\"}",
                 "key \"analytics.baseURL\""},
        FileCase{"NumberForMarketingKey", "{\"marketing.apiKey\": 1}", "key \"marketing.apiKey\""},
        FileCase{"InstallerAsText", "{\"updates.installCommand\": \"sh -c x\"}",
                 "key \"updates.installCommand\""},
        FileCase{"InstallerWithNumber", "{\"updates.installCommand\": [\"a\", 1]}",
                 "key \"updates.installCommand\""},
        FileCase{"PlainHttpSupportSite", "{\"support.baseURL\": \"http://h\"}",
                 "key \"support.baseURL\""},
        FileCase{"NoHostWebsite", "{\"website.baseURL\": \"https://\"}", "key \"website.baseURL\""},
        FileCase{"SupportMailWithQuery", "{\"support.email\": \"help@cofferix.com?body=x\"}",
                 "key \"support.email\""},
        FileCase{"SupportMailWithoutDomain", "{\"support.email\": \"help@\"}",
                 "key \"support.email\""},
        FileCase{"HelpKeys",
                 R"({"support.email": "help@example.org",
                                 "support.baseURL": "https://127.0.0.1:1",
                                 "website.baseURL": "https://127.0.0.1:1"})",
                 {}},
        FileCase{"IntegrationKeys",
                 R"({"updates.baseURL": "https://127.0.0.1:1/channels/a",
                                 "updates.installCommand": ["/bin/true", "{file}"],
                                 "crashReports.apiKey": "k",
                                 "analytics.baseURL": "https://127.0.0.1:1",
                                 "marketing.baseURL": "https://127.0.0.1:1",
                                 "marketing.apiKey": "0123456789abcdef0123456789abcdef"})",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeploymentConfig, FileKeysOverrideTheDefaultsOneByOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cofferix.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The port is a JSON number, as its reader demands, and differs from the default 1883, so a
    // reader that did nothing would show.
    file.write(R"({"accountBaseURL": "https://127.0.0.1:4443", "caBundle": "/tmp/ca.pem",
                   "mqttHost": "127.0.0.1", "mqttPort": 41883})");
    file.close();
    const auto loaded = DeploymentConfig::fromFile(path);
    ASSERT_TRUE(loaded.config);
    EXPECT_EQ(loaded.config->accountBaseURL, "https://127.0.0.1:4443");
    EXPECT_EQ(loaded.config->caBundle, "/tmp/ca.pem");
    EXPECT_EQ(loaded.config->mqttHost, "127.0.0.1");
    EXPECT_EQ(loaded.config->mqttPort, 41883);
    // Not named in the file, so it must equal the default. Comparing with defaults() keeps the
    // test valid if that address changes.
    EXPECT_EQ(loaded.config->cloudStorageBaseURL, DeploymentConfig::defaults().cloudStorageBaseURL);
    // The privileged step beside the program checks the package's hash itself.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Also absent from the file. The expected path is worked out from the running test binary,
    // since the default looks beside whichever program is running.
    EXPECT_EQ(loaded.config->updatesInstallCommand,
              QStringList({"pkexec", QFileInfo(program).path() + "/cofferix-install-update",
                           "{sha256}", "{file}"}));
}

// Opening fails here, before any parsing. Only the start of the message is compared, because the
// rest carries the system's own wording of the reason.
TEST(DeploymentConfig, AMissingFileIsNamed) {
    const auto loaded = DeploymentConfig::fromFile(QStringLiteral("/nonexistent/cofferix.json"));
    EXPECT_FALSE(loaded.config);
    EXPECT_TRUE(loaded.error.startsWith("Configuration file /nonexistent/cofferix.json"));
}

}  // namespace
