#pragma once

#include <functional>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

// Where the per-user stores get the user's identity secret key (the 64 bytes of the Ed25519
// secret key) when they write.
class SecretKeyGate {
public:
    using Completion = std::function<void(const CXSecretBytes& secretKey)>;

    virtual ~SecretKeyGate() = default;

    // Calls the completion on the queue with the key: soon while the key is held, else after the
    // user next unlocks it. Never reports a failure; a gate that is gone calls nothing. The
    // completion holds its caller weakly. Safe from any thread.
    virtual void requestSecretKey(dispatch::Queue& queue, Completion completion) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, SecretKeyGate);
