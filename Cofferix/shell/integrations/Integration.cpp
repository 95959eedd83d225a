#include "shell/integrations/Integration.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>

#include "foundation/AppDependencies.h"
#include "foundation/DeploymentConfig.h"
#include "remoteconfig/RemoteConfigClient.h"
#include "shell/integrations/ApplicationFolders.h"
#include "shell/integrations/CrashReporter.h"
#include "shell/updates/VexoUpdaterType.h"

namespace cofferix {

namespace {

// The fetch expiration and the minimum interval between fetches.
constexpr std::chrono::seconds kRemoteConfigExpiration{60};

}  // namespace

void RemoteConfigIntegration::start() {
    const DeploymentConfig& config = DeploymentConfig::current();
    RemoteConfigClient& client = RemoteConfigClient::shared();
    client.configure({config.remoteConfigBaseURL, config.caBundle, applicationCacheFolder()});
    client.setConfigSettings({kRemoteConfigExpiration});
    client.setDefaultsFromFile(QStringLiteral(":/cofferix/RemoteConfigDefaults.json"));
    // A failed or throttled fetch leaves the defaults or the earlier values in force.
    client.fetch(kRemoteConfigExpiration, [](RemoteConfigFetchStatus status, QString) {
        if (status == RemoteConfigFetchStatus::success) {
            RemoteConfigClient::shared().activate();
        }
    });
}

void CrashReporterIntegration::start() {
    const QByteArray key = DeploymentConfig::current().crashReportsApiKey.toUtf8();
    CrashReporter::shared()->start(CXSecretBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(key.constData()),
                                      static_cast<std::size_t>(key.size()))));
}

void UpdaterIntegration::start() {
    m_vexoUpdater->start();
}

const std::vector<std::unique_ptr<Integration>>& integrations() {
    static const std::vector<std::unique_ptr<Integration>> list = [] {
        std::vector<std::unique_ptr<Integration>> made;
        made.push_back(std::make_unique<RemoteConfigIntegration>());
        made.push_back(std::make_unique<CrashReporterIntegration>());
        made.push_back(
            std::make_unique<UpdaterIntegration>(dependencyResolver().resolve<VexoUpdaterType>()));
        return made;
    }();
    return list;
}

void startIntegrations() {
    for (const auto& integration : integrations()) {
        integration->start();
    }
}

}  // namespace cofferix
