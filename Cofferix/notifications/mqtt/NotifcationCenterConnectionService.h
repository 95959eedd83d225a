#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "net/Retrier.h"
#include "notifications/mqtt/MqttManager.h"
#include "rx/DisposeBag.h"
#include "signin/NotificationCenterConnectionPort.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;

// Brings the MQTT manager online with the broker credentials of the account service.
class NotifcationCenterConnectionServiceProtocol {
public:
    virtual ~NotifcationCenterConnectionServiceProtocol() = default;
    virtual void configureRetrier() = 0;
    // Requests the broker configuration, configures the manager and connects.
    virtual void fetchConfig() = 0;
};

// Retries what the program did not end itself: a broker that answers "server unavailable", a
// connection that drops or cannot be made, a token request that fails. Sign-out forgets the
// credentials and turns every retry still waiting into nothing. GUI thread, except the retrier's
// action, which runs on the retrier's queue.
class NotifcationCenterConnectionService final
    : public NotifcationCenterConnectionServiceProtocol,
      public NotificationCenterConnectionPort,
      public std::enable_shared_from_this<NotifcationCenterConnectionService> {
public:
    struct Collaborators {
        std::shared_ptr<MqttManagerProtocol> mqttClient;
        std::shared_ptr<APIServiceProtocol> apiService;
        // Must outlive the service and its scheduled retries.
        const net::RetryPolicyType* retryPolicy = nullptr;
        net::Retrier::Scheduling scheduling;
        // Adds a listener called once when the user becomes ready.
        std::function<void(std::function<void()>)> addUserBecameReadyListener;
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<NotifcationCenterConnectionService> create(Collaborators collaborators);

    void configureRetrier() override;
    void fetchConfig() override;

    bool isConnectedOrConnecting() const override;
    // Sign-out: forgets the broker and its credentials, cancels waiting retries and disconnects.
    void disconnect() override;

    // The attempts counted since the last accepted connection.
    long long retryAttempt() const;

private:
    explicit NotifcationCenterConnectionService(Collaborators collaborators);
    std::shared_ptr<net::Retrier> makeRetrier(unsigned long long generation);
    void retry();

    const Collaborators m_collaborators;
    mutable std::mutex m_mutex;
    std::shared_ptr<net::Retrier> m_retrier;  // under m_mutex
    // Raised by each sign-out; a retry or reply of an earlier generation does nothing.
    std::atomic<unsigned long long> m_generation{0};
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix

template <>
struct cofferix::ServiceName<cofferix::NotifcationCenterConnectionServiceProtocol> {
    static constexpr std::string_view value = "NotifcationCenterConnectionServiceProtocol";
};
