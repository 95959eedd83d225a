#pragma once

#include "common/CommonError.h"

namespace cofferix {

// The crash-reporting client's notify operation. Safe from any thread; never throws.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    virtual void notify(const CommonError& error) = 0;
};

}  // namespace cofferix
