#pragma once

#include <string>
#include <vector>

#include "foundation/ServiceName.h"

namespace cofferix {

// Every folder under which a run of the application may have mounted lockers (an earlier run
// may have used another root than this one). Safe from any thread.
class LockerMountRoots {
public:
    virtual ~LockerMountRoots() = default;
    virtual std::vector<std::string> lockerMountRoots() const = 0;
};

// While nothing of the application mounts lockers: no roots, so nothing is ever unmounted.
class NoLockerMountRoots final : public LockerMountRoots {
public:
    std::vector<std::string> lockerMountRoots() const override { return {}; }
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, LockerMountRoots);
