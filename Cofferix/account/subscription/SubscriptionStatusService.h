#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "account/AccountCompletion.h"
#include "account/subscription/Service.h"
#include "account/subscription/UserPlan.h"
#include "foundation/MulticastDelegate.h"
#include "foundation/ServiceName.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class PersistentStorage;

// Told the current plan after each successful fetch of the user's services. GUI thread.
class SubscriptionStatusServiceDelegate {
public:
    virtual ~SubscriptionStatusServiceDelegate() = default;
    virtual void subscriptionStatusChanged(UserPlan plan) = 0;
};

// The user's plan and subscription expiry, from the active services kept under
// "current_user_services" (so they answer offline too).
class SubscriptionStatusServiceProtocol {
public:
    virtual ~SubscriptionStatusServiceProtocol() = default;

    // Fetches GET "/v1/users/services"; after an answer that decodes, stores its active services
    // and tells the delegates. An answer that does not decode (one bad service spoils it all)
    // leaves the stored list and ends with failedToDecode. The completion, when given, runs once
    // on the main queue, as do the delegates. Safe from any thread.
    virtual void updateSubscriptionExpirationInfo(AccountCompletion completion = {}) = 0;
    // From the stored list on every call: the first service's plan, freemium for no list, an
    // empty one or an unknown name. Any thread.
    virtual UserPlan userPlan() const = 0;
    // The expiry of the first "locker" service of the stored list, if any. Any thread.
    virtual std::optional<std::chrono::sys_seconds> subscriptionExpirationDate() const = 0;
    virtual MulticastDelegate<SubscriptionStatusServiceDelegate>& delegates() = 0;
};

class SubscriptionStatusService final
    : public SubscriptionStatusServiceProtocol,
      public std::enable_shared_from_this<SubscriptionStatusService> {
public:
    // `apiService` is held weakly by each fetch; `logger` must outlive the service.
    static std::shared_ptr<SubscriptionStatusService> create(
        std::shared_ptr<APIServiceProtocol> apiService, std::shared_ptr<PersistentStorage> settings,
        vexo::Logger& logger);

    void updateSubscriptionExpirationInfo(AccountCompletion completion = {}) override;
    UserPlan userPlan() const override;
    std::optional<std::chrono::sys_seconds> subscriptionExpirationDate() const override;
    MulticastDelegate<SubscriptionStatusServiceDelegate>& delegates() override {
        return m_delegates;
    }

private:
    SubscriptionStatusService(std::shared_ptr<APIServiceProtocol> apiService,
                              std::shared_ptr<PersistentStorage> settings, vexo::Logger& logger)
        : m_apiService(std::move(apiService)), m_settings(std::move(settings)), m_logger(logger) {}

    std::optional<std::vector<Service>> storedServices() const;
    void handleAnswer(const QByteArray& body, const AccountCompletion& completion);

    MulticastDelegate<SubscriptionStatusServiceDelegate> m_delegates;
    const std::shared_ptr<APIServiceProtocol> m_apiService;
    const std::shared_ptr<PersistentStorage> m_settings;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SubscriptionStatusServiceProtocol);
