#pragma once

#include "foundation/ServiceName.h"

namespace cofferix {

// The remote feature that chooses the forced update flow; read at every updater operation.
class ForceUpdateFeature {
public:
    virtual ~ForceUpdateFeature() = default;
    virtual bool isForceUpdateEnabled() const = 0;
};

// Until the feature flags are fetched from the service, the standard flow.
class ForceUpdateOff final : public ForceUpdateFeature {
public:
    bool isForceUpdateEnabled() const override { return false; }
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ForceUpdateFeature);
