#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "storage/user/SecretKeyGate.h"

namespace lockerstest {

// The secret key's source as the unlock serves it: held requests are answered at unlock, in the
// order they came, each on its own queue; lock() forgets the key.
class ServingGate final : public cofferix::SecretKeyGate {
public:
    void requestSecretKey(dispatch::Queue& queue, Completion completion) override;
    // Holds the key and posts every waiting request, as the validator does before it reloads.
    void unlock(const CXSecretBytes& key);
    void lock() { m_key.reset(); }
    std::size_t waiting() const { return m_waiting.size(); }
    bool holdsKey() const { return m_key.has_value(); }
    // Every request so far, served or waiting.
    int requests = 0;

private:
    std::optional<CXSecretBytes> m_key;
    std::vector<std::pair<dispatch::Queue*, Completion>> m_waiting;
};

}  // namespace lockerstest
