#pragma once

#include "foundation/ServiceName.h"

namespace cofferix {

// Whether opening a file of a view-only locker asks first.
class ReadonlyItemServiceProtocol {
public:
    virtual ~ReadonlyItemServiceProtocol() = default;
    // True until the user asked not to be warned.
    virtual bool shouldShowReadonlyOpenConfirmation() const = 0;
    virtual void setShouldShowReadonlyOpenConfirmation(bool show) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ReadonlyItemServiceProtocol);
