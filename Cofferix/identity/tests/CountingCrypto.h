#pragma once

#include <atomic>

#include "identity/testing/ForwardingCrypto.h"

namespace identitytest {

inline constexpr CXArgon2Cost kCheapCost{1, 8192};

// The library's crypto, counting every call that is not Base64 coding.
class CountingCrypto final : public ForwardingCrypto {
public:
    int cryptoCalls() const { return m_calls.load(); }

protected:
    const IdentityCryptoCore& forward() const override {
        ++m_calls;
        return library();
    }

private:
    mutable std::atomic<int> m_calls{0};
};

}  // namespace identitytest
