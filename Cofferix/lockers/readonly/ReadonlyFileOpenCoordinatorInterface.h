#pragma once

#include <functional>

#include "foundation/ServiceName.h"

namespace cofferix {

class ModalNotificationButtonConfigurable;

// The warning before a file of a view-only locker opens. Main thread.
class ReadonlyFileOpenCoordinatorInterface {
public:
    using Completion = std::function<void(const ModalNotificationButtonConfigurable& pressed)>;
    virtual ~ReadonlyFileOpenCoordinatorInterface() = default;
    // Shows the alert; `completion` runs only when its button is pressed.
    virtual void showReadonlyAlert(Completion completion) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ReadonlyFileOpenCoordinatorInterface);
