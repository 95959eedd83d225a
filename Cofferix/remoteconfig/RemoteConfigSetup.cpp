/*
 * Connects the client to its defaults and to the launch. The constructor gives the client its
 * interval and defaults, fetchAtLaunch() starts the fetch, and its answer passes through
 * handleFetchResult(), which alone decides on activation. The client is held by reference and has
 * to outlive the holder.
 */
#include "remoteconfig/RemoteConfigSetup.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares functions that live in the global
// one and would not link from inside cofferix.
static void initRemoteConfigResources() {
    Q_INIT_RESOURCE(remoteconfig);
}

namespace cofferix {

RemoteConfigSetup& RemoteConfigSetup::shared() {
    static RemoteConfigSetup holder(RemoteConfigClient::shared());
    return holder;
}

QString RemoteConfigSetup::defaultsResource() {
    initRemoteConfigResources();
    return QStringLiteral(":/cofferix/remoteconfig/%1.json").arg(QLatin1String(kDefaultsName));
}

RemoteConfigSetup::RemoteConfigSetup(RemoteConfigClient& client, const QString& defaultsFile)
    : m_remoteConfig(client) {
    m_remoteConfig.setConfigSettings({kFetchExpiration});
    m_remoteConfig.setDefaultsFromFile(defaultsFile.isEmpty() ? defaultsResource() : defaultsFile);
}

void RemoteConfigSetup::fetchAtLaunch(std::function<void(RemoteConfigFetchStatus)> finished) {
    m_remoteConfig.fetch(kFetchExpiration, [this, finished = std::move(finished)](
                                               RemoteConfigFetchStatus status, QString error) {
        // Runs before `finished`, so that a caller reading values there already gets the activated
        // ones.
        handleFetchResult(status, error);
        if (finished) {
            finished(status);
        }
    });
}

void RemoteConfigSetup::handleFetchResult(RemoteConfigFetchStatus status, const QString& error) {
    if (status == RemoteConfigFetchStatus::success && error.isEmpty()) {
        m_remoteConfig.activate();
    }
}

}  // namespace cofferix
