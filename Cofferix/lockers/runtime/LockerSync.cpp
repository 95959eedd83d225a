#include "lockers/runtime/Locker.h"

namespace cofferix {

// No sync runs yet: every request completes without one.
void Locker::sync(const std::vector<QString>& /*filesToRevert*/,
                  std::function<void(bool)> completion) {
    if (completion) {
        completion(false);
    }
}

}  // namespace cofferix
