/*
 * Counts attempts and asks the policy how long to wait before each one. One serial queue times the
 * waits and the action runs on the global queue, so a slow action doesn't hold up other waits.
 */
#include "net/Retrier.h"

#include <chrono>

#include "VexoLogger/Logger.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/SerialQueue.h"

namespace cofferix::net {

Retrier::Scheduling Retrier::defaultScheduling() {
    // Only waits and hands over; never destroyed, so no static destructor joins it.
    static auto* timing = new dispatch::SerialQueue("retrier-timing");
    return {*timing, dispatch::globalQueue(dispatch::QoS::Default)};
}

std::shared_ptr<Retrier> Retrier::make(const RetryPolicyType& retryPolicy, dispatch::Task action,
                                       Scheduling scheduling) {
    return make(retryPolicy, std::move(action), scheduling, vexo::appLogger());
}

std::shared_ptr<Retrier> Retrier::make(const RetryPolicyType& retryPolicy, dispatch::Task action,
                                       Scheduling scheduling, vexo::Logger& logger) {
    // The constructor is private, which std::make_shared can't reach; shared ownership is needed
    // for shared_from_this() in retry().
    return std::shared_ptr<Retrier>(
        new Retrier(retryPolicy, std::move(action), scheduling, logger));
}

Retrier::Retrier(const RetryPolicyType& retryPolicy, dispatch::Task action, Scheduling scheduling,
                 vexo::Logger& logger)
    : m_retryPolicy(retryPolicy),
      m_action(std::move(action)),
      m_scheduling(scheduling),
      m_logger(logger) {}

void Retrier::retry() {
    // fetch_add gives the old count, so the first call, or the first after setAttempt(0), asks the
    // policy for attempt 1. Calls at the same time get different numbers.
    const long long attempt = m_attempt.fetch_add(1) + 1;
    long long seconds = 0;
    try {
        seconds = m_retryPolicy.timeout(attempt);
    } catch (const std::exception& error) {
        m_logger.error(std::string("Failed to retry: ") + error.what(),
                       vexo::LogCall{.function = "retry()"});
        return;
    }
    m_scheduling.timing.asyncAfter(std::chrono::seconds(seconds), [self = shared_from_this()] {
        // The inner closure holds the retrier too, since the outer one may be gone before the
        // action runs.
        self->m_scheduling.queue.async([self] { self->m_action(); });
    });
}

}  // namespace cofferix::net
