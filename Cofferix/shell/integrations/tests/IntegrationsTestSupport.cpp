/*
 * Supplies the integration tests with project names, a deployment that points at the emulator, and
 * the crash reports it has received. Every service address under a project goes through
 * projectURL(), or channelBaseURL() for updates, with runProject() as the program's own project.
 */
#include "IntegrationsTestSupport.h"

#include <QUuid>

#include "UpdateTestSupport.h"
#include "api/testing/EmulatorAccount.h"

namespace integrationtest {

QString freshProject() {
    // Id128 gives 32 hex digits without braces or dashes, which fit a URL path as they are; the
    // first 16 are kept.
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

const QString& runProject() {
    // Made once, so the deployment and the paths the tests look up name the same project.
    static const QString project = freshProject();
    return project;
}

QString projectURL(const QString& project) {
    return apitest::emulator().origin + "/projects/" + project;
}

cofferix::DeploymentConfig emulatorDeployment() {
    cofferix::DeploymentConfig config = cofferix::DeploymentConfig::defaults();
    config.caBundle = apitest::emulator().ca;
    // The .test domain is reserved and does not resolve in public DNS, so these addresses lead to
    // no real service.
    config.accountBaseURL = "https://account.production.test";
    config.accountStagingBaseURL = "https://account.staging.test";
    config.cloudStorageBaseURL = "https://storage.production.test";
    config.cloudStorageStagingBaseURL = "https://storage.staging.test";
    config.updatesBaseURL = updatetest::channelBaseURL(runProject());
    config.updatesPublicKey = updatetest::emulatorInfoValue("updates_public_key");
    // /bin/false does nothing and exits with a failure, so no update can be installed from a test.
    config.updatesInstallCommand = QStringList{"/bin/false", "{file}"};
    config.remoteConfigBaseURL = projectURL(runProject());
    config.crashReportsBaseURL = projectURL(runProject());
    config.crashReportsApiKey = updatetest::emulatorInfoValue("crash_reports_api_key");
    return config;
}

nlohmann::json crashReports(const QString& project) {
    return apitest::emulatorCall("GET", "/_emulator/crash-reports?project=" + project)
        .body["reports"];
}

}  // namespace integrationtest
