// The run's service addresses follow the environment that the QA switch stored in an earlier run.
// The run reads it once, so each row runs in a process of its own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>

#include "VexoLogger/Logger.h"
#include "api/ApiBaseURLs.h"
#include "api/AppConfiguration.h"
#include "api/URLRequest.h"
#include "foundation/DeploymentConfig.h"
#include "storage/settings/PersistentStorage.h"

namespace apitest {
namespace {

using namespace cofferix;
using Environment = AppConfiguration::Environment;

struct UserRecord final : ApiRequestable {
    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return "/user"; }
    std::optional<nlohmann::json> params() const override { return std::nullopt; }
};

DeploymentConfig twoEnvironments() {
    DeploymentConfig config = DeploymentConfig::defaults();
    config.accountBaseURL = "https://account.production.test";
    config.accountStagingBaseURL = "https://account.staging.test";
    config.cloudStorageBaseURL = "https://storage.production.test";
    config.cloudStorageStagingBaseURL = "https://storage.staging.test";
    return config;
}

struct EnvironmentRow {
    const char* name;
    std::optional<QString> stored;
    // COFFERIX_API_URL of the run, none: unset.
    std::optional<QString> apiVariable;
    Environment expected;
};

void PrintTo(const EnvironmentRow& row, std::ostream* out) {
    *out << row.name;
}

// In the row's own process: an earlier run stored the row's choice (or nothing), this one starts
// with the row's variables. Prints what the QA switch and the API client read, then ends with 0.
[[noreturn]] void startRun(const EnvironmentRow& row) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (row.stored) {
        PersistentStorage(SettingsFile(SettingsFile::defaultFolder(), vexo::appLogger()),
                          vexo::appLogger())
            .set(defaultsKeys::cofferixAppEnvironment, *row.stored);
    }
    if (row.apiVariable) {
        qputenv("COFFERIX_API_URL", row.apiVariable->toUtf8());
    } else {
        qunsetenv("COFFERIX_API_URL");
    }
    qunsetenv("COFFERIX_CLOUD_STORAGE_URL");
    DeploymentConfig::setCurrent(twoEnvironments());

    const QString request =
        makeURLRequest(UserRecord(), RequestContext{apiBaseURL(), "test", std::nullopt})
            .request.url()
            .toString();
    std::fprintf(stderr, "switch=%s api=%s vaults=%s storage=%s request=%s\n",
                 qPrintable(AppConfiguration::rawValue(AppConfiguration::environment())),
                 qPrintable(apiBaseURL()), qPrintable(vaultsApiURL()),
                 qPrintable(cloudStorageBaseURL()), qPrintable(request));
    std::fflush(stderr);
    // No static destructors: the settings store and the logger stay as they are.
    std::_Exit(0);
}

class RunEnvironmentDeathTest : public testing::TestWithParam<EnvironmentRow> {};

TEST_P(RunEnvironmentDeathTest, TheSwitchAndTheClientReadTheStoredEnvironment) {
    const EnvironmentRow& row = GetParam();
    const QString name = AppConfiguration::rawValue(row.expected);
    const QString account = row.apiVariable.value_or("https://account." + name + ".test");
    const QString line = QStringLiteral("switch=%1 api=%2 vaults=%2 storage=%3 request=%2/user\n")
                             .arg(name, account, "https://storage." + name + ".test");
    EXPECT_EXIT(startRun(row), testing::ExitedWithCode(0),
                QString(line).replace('.', "\\.").toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Stored, RunEnvironmentDeathTest,
    testing::Values(EnvironmentRow{"Nothing", std::nullopt, std::nullopt, Environment::production},
                    EnvironmentRow{"Production", "production", std::nullopt,
                                   Environment::production},
                    EnvironmentRow{"Staging", "staging", std::nullopt, Environment::staging},
                    EnvironmentRow{"Unknown", "qa", std::nullopt, Environment::production},
                    EnvironmentRow{"OtherCase", "Staging", std::nullopt, Environment::production},
                    EnvironmentRow{"Empty", "", std::nullopt, Environment::production},
                    // The variable still names the account service (the tests' emulator).
                    EnvironmentRow{"StagingUnderTheVariable", "staging", "https://127.0.0.1:8443",
                                   Environment::staging}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apitest
