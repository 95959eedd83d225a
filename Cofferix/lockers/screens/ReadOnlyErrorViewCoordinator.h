#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "core/CXCoreSyncResult.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class FilesDecryptionActionHandling;
class Locker;
class LockerFilesOperationsCounter;
class LockerSyncRequesting;
class ReadOnlyErrorViewController;
class SyncErrorViewFileDelegate;

// Opens the read-only error panel of a locker as a sheet over the main browser view; one per
// main window. Main thread.
class ReadOnlyErrorViewCoordinator {
public:
    struct Collaborators {
        std::shared_ptr<LockerSyncRequesting> syncStarter;
        std::shared_ptr<LockerFilesOperationsCounter> fileOperationsCounter;
        // A new export handler for each opening, showing its progress over the centre scene.
        std::function<std::shared_ptr<FilesDecryptionActionHandling>()> makeDecryptionHandler;
        std::function<void(const TrackableEvent&)> track;
        vexo::Logger* logger = nullptr;
    };

    explicit ReadOnlyErrorViewCoordinator(Collaborators collaborators);

    // The main browser view controller the sheet is shown over; none: nothing is shown.
    QPointer<QWidget> mainController;

    // The panel shown, or null without a main controller. It deletes itself when closed.
    ReadOnlyErrorViewController* showReadOnlyError(
        const std::shared_ptr<Locker>& locker, std::vector<CXCoreSyncFileResult> files,
        std::weak_ptr<SyncErrorViewFileDelegate> fileDelegate);

private:
    Collaborators m_collaborators;
};

}  // namespace cofferix
