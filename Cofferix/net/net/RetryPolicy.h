#pragma once

#include <stdexcept>
#include <vector>

#include "net/RetryPolicyType.h"

namespace cofferix::net {

// Stepped, randomised waits: the first pair whose attempt range holds the attempt gives a
// uniformly drawn whole number of seconds from its timeout range. Immutable; safe from any thread.
class RetryPolicy final : public RetryPolicyType {
public:
    class Error : public std::runtime_error {
    public:
        enum class Code { noMatchingAttemptRange, noTimeoutForAttempt };

        explicit Error(Code code);
        Code code() const { return m_code; }
        bool operator==(const Error& other) const { return m_code == other.m_code; }

    private:
        Code m_code;
    };

    explicit RetryPolicy(std::vector<AttemptTimeout> attemptTimeouts);

    const std::vector<AttemptTimeout>& attemptTimeouts() const override {
        return m_attemptTimeouts;
    }
    // Throws Error(noMatchingAttemptRange) when no pair holds the attempt.
    long long timeout(long long forAttempt) const override;

private:
    std::vector<AttemptTimeout> m_attemptTimeouts;
};

// The process-wide policy: 1-3 wait 5-10 s, 4-10 wait 10-60 s, 11-20 wait 60-300 s, 21 on wait
// 300-600 s. Made on first use.
const RetryPolicy& defaultRetryPolicy();

}  // namespace cofferix::net
