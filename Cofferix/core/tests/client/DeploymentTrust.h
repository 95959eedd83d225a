#pragma once

namespace clienttest {

// Set in the environment of a child of the configuration case: its value is the case's mode, and
// the child's one case registers itself (DeploymentTrustTest.cpp) over the program's
// configuration file alone, so the test main points nothing at the emulator.
inline constexpr const char* kTrustChildVariable = "COFFERIX_CORE_TRUST_CHILD";

}  // namespace clienttest
