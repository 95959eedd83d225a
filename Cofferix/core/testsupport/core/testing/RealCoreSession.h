#pragma once

#include <memory>

#include "core/CXCoreClient.h"
#include "core/testing/CountingCore.h"
#include "core/testing/EmulatorTokenDelegate.h"

namespace coretest {

// A fresh account session of the real core library for the signed-in account (its token in the
// keyring), its calls counted and its token renewed over the emulator. GUI thread.
struct RealCoreSession {
    std::shared_ptr<CountingCore> core;
    std::shared_ptr<cofferix::CXCoreClient> client;
    std::shared_ptr<EmulatorTokenDelegate> delegate;

    // Null members when the core or its session cannot be made.
    static RealCoreSession open();
    // Ends the core's session, when there is one.
    void close() const;
};

}  // namespace coretest
