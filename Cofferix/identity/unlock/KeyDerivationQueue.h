#pragma once

#include <memory>

#include "dispatch/Clock.h"
#include "foundation/ServiceName.h"

namespace cofferix {

// Where every Argon2id derivation of the application runs: one serial queue made for them (never
// the main thread, never the core client's queue), so at most one derivation (256 MiB at the
// stored keys' cost) runs at a time in the process. The identity creation, the resets and the
// cloud keys take the same instance from the dependency set. Safe from any thread.
class KeyDerivationQueue {
public:
    virtual ~KeyDerivationQueue() = default;

    // Runs `derivation` later on the queue, after the ones submitted before it. It must not
    // throw; it posts its own result where its caller wants it.
    virtual void async(dispatch::Task derivation) = 0;

    // The process's queue, labelled "com.cofferix.derivation"; lives for the whole run.
    static std::shared_ptr<KeyDerivationQueue> shared();
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, KeyDerivationQueue);
