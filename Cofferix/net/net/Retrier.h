#pragma once

#include <atomic>
#include <memory>

#include "dispatch/Clock.h"
#include "net/RetryPolicyType.h"

namespace dispatch {
class GlobalQueue;
class Queue;
}  // namespace dispatch
namespace vexo {
class Logger;
}

namespace cofferix::net {

// Runs an action again after the policy's wait for the next attempt. Made shared: a scheduled run
// holds the retrier until it has run. Every member is safe from any thread.
class Retrier final : public std::enable_shared_from_this<Retrier> {
public:
    struct Scheduling {
        // Times the wait (its clock decides when the wait is over); the action then runs on
        // `queue`.
        dispatch::Queue& timing;
        dispatch::GlobalQueue& queue;
    };

    // The global default queue, timed on the steady clock.
    static Scheduling defaultScheduling();

    // The policy and the logger must outlive the retrier and its scheduled runs.
    static std::shared_ptr<Retrier> make(const RetryPolicyType& retryPolicy, dispatch::Task action,
                                         Scheduling scheduling = defaultScheduling());
    static std::shared_ptr<Retrier> make(const RetryPolicyType& retryPolicy, dispatch::Task action,
                                         Scheduling scheduling, vexo::Logger& logger);

    // Counts one attempt and schedules the action after the policy's wait for it. Calls in a row
    // each schedule a run. On a policy error it logs and schedules nothing; the count stays raised.
    void retry();

    long long attempt() const { return m_attempt.load(); }
    // The owner sets 0 once the retried work has succeeded.
    void setAttempt(long long attempt) { m_attempt.store(attempt); }

private:
    Retrier(const RetryPolicyType& retryPolicy, dispatch::Task action, Scheduling scheduling,
            vexo::Logger& logger);

    // Written by retry() on any thread and by the owner's event handling.
    std::atomic<long long> m_attempt{0};
    const RetryPolicyType& m_retryPolicy;
    const dispatch::Task m_action;
    Scheduling m_scheduling;
    vexo::Logger& m_logger;
};

}  // namespace cofferix::net
