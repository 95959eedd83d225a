/*
 * Builds the ordered list of facilities that start with the application and starts them.
 * integrations() makes the list once, from the test's maker if one is set or else from
 * makeIntegrations(), and startIntegrations() walks it front to back. The first two entries read
 * the current deployment when they start, while the updater is resolved when the list is made, so
 * both must be in place before the first start.
 */
#include "shell/integrations/Integration.h"

#include <QCoreApplication>
#include <QDir>

#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "remoteconfig/RemoteConfigSetup.h"
#include "shell/integrations/ApplicationFolders.h"
#include "shell/integrations/CrashReporter.h"
#include "shell/updates/VexoUpdaterType.h"

namespace cofferix {

void RemoteConfigIntegration::start() {
    const DeploymentConfig& config = DeploymentConfig::current();
    RemoteConfigClient::shared().configure(
        {config.remoteConfigBaseURL, config.caBundle, applicationCacheFolder()});
    // A failed or throttled fetch leaves the defaults or the earlier values in force.
    RemoteConfigSetup::shared().fetchAtLaunch();
}

void CrashReporterIntegration::start() {
    const QByteArray key = DeploymentConfig::current().crashReportsApiKey.toUtf8();
    // The span points into key, so key must stay alive until the secret has been constructed.
    CrashReporter::shared()->start(CXSecretBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(key.constData()),
                                      static_cast<std::size_t>(key.size()))));
}

void UpdaterIntegration::start() {
    m_vexoUpdater->start();
}

IntegrationList makeIntegrations() {
    IntegrationList made;
    made.push_back(std::make_unique<RemoteConfigIntegration>());
    made.push_back(std::make_unique<CrashReporterIntegration>());
    made.push_back(
        std::make_unique<UpdaterIntegration>(dependencyResolver().resolve<VexoUpdaterType>()));
    return made;
}

namespace {

std::function<IntegrationList()>& integrationsMaker() {
    // Constructed at the first call, so the setter can run at any point, even before main.
    static std::function<IntegrationList()> maker;
    return maker;
}

}  // namespace

void setIntegrationsMakerForTesting(std::function<IntegrationList()> maker) {
    integrationsMaker() = std::move(maker);
}

const IntegrationList& integrations() {
    static const IntegrationList list =
        integrationsMaker() ? integrationsMaker()() : makeIntegrations();
    return list;
}

void startIntegrations() {
    for (const auto& integration : integrations()) {
        integration->start();
    }
}

}  // namespace cofferix
