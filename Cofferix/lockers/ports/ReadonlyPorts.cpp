/*
 * Answers three ports whose features are not there yet by logging one line per call and dropping
 * the request. The export alone also reports back, because its caller decides on the outcome what
 * happens next.
 */
#include "VexoLogger/Logger.h"
#include "lockers/ports/FilesDecryptionActionHandling.h"
#include "lockers/ports/LockerSyncRequesting.h"
#include "lockers/ports/ModalNotification.h"

namespace cofferix {

// The completion is dropped as well, so a caller must not wait for it.
void NoLockerSyncRequests::requestLockerSync(const std::shared_ptr<Locker>&, bool,
                                             std::vector<CXCoreSyncFileResult>, bool,
                                             std::function<void()>) {
    m_logger.info("No cloud locker syncs yet: the sync request is dropped",
                  vexo::LogCall{.function = "requestLockerSync"});
}

void NoFilesDecryption::decryptFiles(std::vector<QUrl>, bool,
                                     std::function<void(FilesExportOutcome)> completion) {
    m_logger.info("No export of plain copies yet: nothing is written",
                  vexo::LogCall{.function = "decryptFiles"});
    if (completion) {
        // Must not be `written`: ReadOnlyErrorViewModel would then revert local changes of which
        // no copy exists.
        completion(FilesExportOutcome::failed);
    }
}

void NoModalNotification::show(std::shared_ptr<const ModalNotificationContentProviding>,
                               ButtonCompletion, CheckboxCompletion) {
    m_logger.info("No modal notifications yet: the modal is not shown",
                  vexo::LogCall{.function = "show"});
}

}  // namespace cofferix
