#pragma once

#include <optional>
#include <string>

// A network namespace of the test program's own, where routes can be changed freely.
namespace reachability::testing {

// Enters a new user and network namespace (as root inside it). Call at the start of main, before
// any thread starts. None on success, else why the kernel refused.
std::optional<std::string> enterPrivateNetwork();
// What enterPrivateNetwork answered; none before it was called.
const std::optional<std::string>& privateNetworkRefusal();

// Runs `ip <arguments>` (iproute2) in the namespace; true when it succeeded.
bool ip(const std::string& arguments);

}  // namespace reachability::testing

// Skips the case when the program could not enter its namespace.
#define SKIP_WITHOUT_PRIVATE_NETWORK()                                            \
    if (const auto& refusal = ::reachability::testing::privateNetworkRefusal()) { \
        GTEST_SKIP() << *refusal;                                                 \
    }
