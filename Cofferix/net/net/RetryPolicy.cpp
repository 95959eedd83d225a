/*
 * Picks the wait before a retry: the attempt is matched against the pairs in order, and the
 * matching pair's timeout range goes to one process-wide random generator. An attempt outside the
 * ranges ends in an Error whose text comes from its code.
 */
#include "net/RetryPolicy.h"

#include <limits>
#include <mutex>
#include <random>

namespace cofferix::net {

namespace {

const char* describe(RetryPolicy::Error::Code code) {
    switch (code) {
        case RetryPolicy::Error::Code::noMatchingAttemptRange:
            return "No attempt range matches the attempt";
        case RetryPolicy::Error::Code::noTimeoutForAttempt:
            return "No timeout for the attempt";
    }
    return "Unknown retry policy error";
}

// One generator for the process, seeded by the system; draws are serialised.
long long draw(const ClosedRange& range) {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    // Both ends can be drawn; the range must satisfy lowerBound <= upperBound.
    std::uniform_int_distribution<long long> distribution(range.lowerBound, range.upperBound);
    std::lock_guard lock(mutex);
    return distribution(generator);
}

}  // namespace

RetryPolicy::Error::Error(Code code) : std::runtime_error(describe(code)), m_code(code) {}

RetryPolicy::RetryPolicy(std::vector<AttemptTimeout> attemptTimeouts)
    : m_attemptTimeouts(std::move(attemptTimeouts)) {}

long long RetryPolicy::timeout(long long forAttempt) const {
    // The order decides when ranges overlap. With the default policy, attempt 4 fails 1-3, matches
    // 4-10 and draws from 10-60.
    for (const auto& pair : m_attemptTimeouts) {
        if (pair.attemptRange.contains(forAttempt)) {
            return draw(pair.timeoutRange);
        }
    }
    throw Error(Error::Code::noMatchingAttemptRange);
}

const RetryPolicy& defaultRetryPolicy() {
    static std::once_flag once;
    // Never deleted, so the returned reference stays valid even while static objects are being
    // destroyed.
    static const RetryPolicy* policy = nullptr;
    std::call_once(once, [] {
        policy = new RetryPolicy({
            {{1, 3}, {5, 10}},
            {{4, 10}, {10, 60}},
            {{11, 20}, {60, 300}},
            {{21, std::numeric_limits<long long>::max()}, {300, 600}},
        });
    });
    return *policy;
}

}  // namespace cofferix::net
