#include "lockers/runtime/Locker.h"

namespace cofferix {

// Changes of the mounted volume and of the locker folder come with their watchers.
void Locker::handleSubitemChange(const QUrl& /*url*/) {}

void Locker::processPendingChanges() {}

}  // namespace cofferix
