#include "lockers/screens/LockerImages.h"

#include <mutex>

// A static library's resources are registered explicitly, outside any namespace.
static void registerLockerScreenResources() {
    Q_INIT_RESOURCE(lockerscreens);
}

namespace cofferix {

void loadLockerScreenImages() {
    static std::once_flag registered;
    std::call_once(registered, registerLockerScreenResources);
}

}  // namespace cofferix
