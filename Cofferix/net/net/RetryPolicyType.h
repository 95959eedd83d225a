#pragma once

#include <vector>

namespace cofferix::net {

// A closed range of integers, both ends included.
struct ClosedRange {
    long long lowerBound = 0;
    long long upperBound = 0;

    bool contains(long long value) const { return lowerBound <= value && value <= upperBound; }
};

struct AttemptTimeout {
    ClosedRange attemptRange;
    // Whole seconds.
    ClosedRange timeoutRange;
};

// What a retrier asks for the wait before an attempt. Implementations are safe from any thread.
class RetryPolicyType {
public:
    virtual ~RetryPolicyType() = default;
    virtual const std::vector<AttemptTimeout>& attemptTimeouts() const = 0;
    // The wait in whole seconds before the attempt; throws RetryPolicy::Error.
    virtual long long timeout(long long forAttempt) const = 0;
};

}  // namespace cofferix::net
