/*
 * Fills two ports whose features are not there yet, with a log line and an empty stream.
 */
#include "VexoLogger/Logger.h"
#include "lockers/ports/CloudLockersSyncStarting.h"
#include "lockers/ports/FirstLockersStarting.h"

namespace cofferix {

void CloudLockersNotSyncing::startSyncTimers() {
    m_logger.info("No cloud locker syncs yet: the sync timers are not started",
                  vexo::LogCall{.function = "startSyncTimers()"});
}

rx::Observable<rx::Unit> NoFirstLockers::createFirstLockers() {
    // Completes without an element, whereas a finished flow emits one.
    return rx::Observable<rx::Unit>::empty();
}

}  // namespace cofferix
