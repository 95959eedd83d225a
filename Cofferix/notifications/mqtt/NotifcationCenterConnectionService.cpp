/*
 * Fetches the broker credentials over the API, hands them to the MQTT manager and reconnects until
 * sign-out. A user becoming ready starts fetchConfig(), whose reply goes to configure() and then
 * connect(). Connection changes come back through two subscriptions: one resets the attempt count
 * on acceptance, the other passes failures to the retrier, whose action connects again or repeats
 * the request. A shared generation number tells work begun before a sign-out from work begun after
 * it.
 */
#include "notifications/mqtt/NotifcationCenterConnectionService.h"

#include <QUrl>

#include "VexoLogger/Logger.h"
#include "api/APIService.h"
#include "api/components/UserRequests.h"
#include "dispatch/MainQueue.h"
#include "notifications/mqtt/NotificationEvent.h"

namespace cofferix {

// The object must be held by a shared_ptr before configureRetrier() runs, since weak_from_this()
// is empty until then; so this cannot move into the constructor. The listener holds a weak pointer
// and does not keep the service alive.
std::shared_ptr<NotifcationCenterConnectionService> NotifcationCenterConnectionService::create(
    Collaborators collaborators) {
    const std::shared_ptr<NotifcationCenterConnectionService> service(
        new NotifcationCenterConnectionService(std::move(collaborators)));
    if (service->m_collaborators.addUserBecameReadyListener) {
        const std::weak_ptr<NotifcationCenterConnectionService> weak = service;
        service->m_collaborators.addUserBecameReadyListener([weak] {
            if (const auto self = weak.lock(); self && !self->isConnectedOrConnecting()) {
                self->fetchConfig();
            }
        });
    }
    service->configureRetrier();
    return service;
}

NotifcationCenterConnectionService::NotifcationCenterConnectionService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

// The action is bound to the generation passed in; comparing it with the current one drops a retry
// that waited across a sign-out. The logger is captured separately because the action logs even
// when the service is gone.
std::shared_ptr<net::Retrier> NotifcationCenterConnectionService::makeRetrier(
    unsigned long long generation) {
    const std::weak_ptr<NotifcationCenterConnectionService> weak = weak_from_this();
    vexo::Logger* logger = m_collaborators.logger;
    return net::Retrier::make(
        *m_collaborators.retryPolicy,
        [weak, generation, logger] {
            const auto self = weak.lock();
            if (self && self->m_generation.load() != generation) {
                logger->info("MQTT: retry dropped after sign-out",
                             vexo::LogCall{.function = "configureRetrier"});
                return;
            }
            if (self) {
                // Without a configuration the token request itself failed: ask again.
                if (self->m_collaborators.mqttClient->isConfigured()) {
                    self->m_collaborators.mqttClient->connect();
                } else {
                    self->fetchConfig();
                }
            }
            logger->info(std::string("MQTT: connect success: ") + (self ? "()" : "nil"),
                         vexo::LogCall{.function = "configureRetrier"});
        },
        m_collaborators.scheduling, *logger);
}

// create() has already called this. A further call would add a second pair of subscriptions, so
// one lost connection would ask for two retries.
void NotifcationCenterConnectionService::configureRetrier() {
    {
        const std::lock_guard lock(m_mutex);
        m_retrier = makeRetrier(m_generation.load());
    }
    const std::weak_ptr<NotifcationCenterConnectionService> weak = weak_from_this();
    m_disposeBag.insert(m_collaborators.mqttClient->connectionChanges().subscribe(
        [weak](MqttConnectionChange change) {
            const auto self = weak.lock();
            if (!self || change != MqttConnectionChange::accepted) {
                return;
            }
            const std::lock_guard lock(self->m_mutex);
            self->m_retrier->setAttempt(0);
        }));
    m_disposeBag.insert(m_collaborators.mqttClient->connectionChanges().subscribe(
        [weak](MqttConnectionChange change) {
            const auto self = weak.lock();
            if (self && (change == MqttConnectionChange::serverUnavailable ||
                         change == MqttConnectionChange::lost)) {
                self->retry();
            }
        }));
}

// Copies the pointer under the lock and calls it outside: m_mutex is not recursive, and a retry
// can lead back here through a failing fetchConfig(). The copy keeps the retrier alive if
// disconnect() replaces it meanwhile.
void NotifcationCenterConnectionService::retry() {
    std::shared_ptr<net::Retrier> retrier;
    {
        const std::lock_guard lock(m_mutex);
        retrier = m_retrier;
    }
    retrier->retry();
}

long long NotifcationCenterConnectionService::retryAttempt() const {
    const std::lock_guard lock(m_mutex);
    return m_retrier->attempt();
}

void NotifcationCenterConnectionService::fetchConfig() {
    const std::optional<std::string> uid = m_collaborators.mqttClient->appUserUid();
    if (!uid) {
        return;
    }
    const std::weak_ptr<NotifcationCenterConnectionService> weak = weak_from_this();
    // Read before the request goes out, so that a sign-out during it makes the numbers differ when
    // the reply arrives.
    const unsigned long long generation = m_generation.load();
    vexo::Logger* logger = m_collaborators.logger;
    m_collaborators.apiService->executeRequest(
        std::make_shared<const ApiRequestBuilderNotificationParameters>(*uid), &dispatch::main(),
        [weak, uid, generation, logger](RequestResult result) {
            const auto self = weak.lock();
            if (self && self->m_generation.load() != generation) {
                return;  // signed out while the request ran
            }
            if (const auto* error = std::get_if<CommonError>(&result)) {
                logger->error("Nc: " + error->errorDescription().toStdString(),
                              vexo::LogCall{.function = "fetchConfig"});
                // A blip or a restarting service must not leave the channel down for the run.
                if (self) {
                    self->retry();
                }
                return;
            }
            const auto config =
                decode<NotificationConfig>(std::get<QByteArray>(result), true, *logger);
            // Only a failed request is retried; a reply that does not decode, or whose endpoint is
            // not a valid URL, leaves the manager's configuration as it was.
            if (!config) {
                return;
            }
            const QUrl endpoint(QString::fromStdString(config->endpoint), QUrl::StrictMode);
            if (!endpoint.isValid()) {
                return;
            }
            if (self) {
                self->m_collaborators.mqttClient->configure(endpoint, *uid, config->username,
                                                            config->password);
                self->m_collaborators.mqttClient->connect();
            }
        });
}

bool NotifcationCenterConnectionService::isConnectedOrConnecting() const {
    return m_collaborators.mqttClient->mqtt().connectionState() !=
           mqtt::ConnectionState::disconnected;
}

void NotifcationCenterConnectionService::disconnect() {
    {
        const std::lock_guard lock(m_mutex);
        // fetch_add returns the old number: from 0 the counter becomes 1 and the new retrier is
        // bound to 1, while an action made for 0 finds 1 and stops. This comes before the
        // configuration is forgotten; otherwise a waiting retry could find none, take that for a
        // failed token request and fetch credentials again.
        m_retrier = makeRetrier(m_generation.fetch_add(1) + 1);
    }
    m_collaborators.mqttClient->forgetConfiguration();
    m_collaborators.mqttClient->mqtt().disconnect();
}

}  // namespace cofferix
