#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "storage/user/SecretKeyGate.h"

namespace userstoretest {

// A gate that holds the key, or keeps the requests until unlock(): each completion then runs on
// its own queue, as the unlock does.
class HeldSecretKeyGate final : public cofferix::SecretKeyGate {
public:
    HeldSecretKeyGate() = default;
    explicit HeldSecretKeyGate(CXSecretBytes key) : m_key(std::move(key)) {}

    void requestSecretKey(dispatch::Queue& queue, Completion completion) override;

    // Holds the key from now on and serves the waiting requests.
    void unlock(CXSecretBytes key);
    std::size_t waiting() const;

private:
    mutable std::mutex m_mutex;
    std::optional<CXSecretBytes> m_key;
    std::vector<std::pair<dispatch::Queue*, Completion>> m_waiting;
};

}  // namespace userstoretest
