#pragma once

namespace cofferix {

// Starts the installed version and ends this process; after an installed update only.
class UpdateRelaunching {
public:
    virtual ~UpdateRelaunching() = default;
    // GUI thread.
    virtual void relaunchAndQuit() = 0;
};

}  // namespace cofferix
