#pragma once

#include "shell/updates/UpdateRelaunching.h"

namespace cofferix {

// Starts this program again with "--after-exit-of <pid>", so that the new process waits for this
// one to end before it claims the single-instance name, then asks the application to end.
class ProcessRelauncher final : public UpdateRelaunching {
public:
    void relaunchAndQuit() override;
};

}  // namespace cofferix
