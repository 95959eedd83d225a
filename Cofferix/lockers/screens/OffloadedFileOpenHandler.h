#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "lockers/screens/OffloadedFileOpenAlertViewController.h"

class QDialog;

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudLockerSyncRequesting;
class Locker;

// What opening offloaded files of a cloud locker does: asks in a sheet whether to download them,
// unless the user chose to download without asking; downloading puts them on the onloaded list
// and asks for a sync of the locker, after which they are local. The file browser's open
// coordinator calls openOffloadedFiles. Main thread.
class OffloadedFileOpenHandler : public std::enable_shared_from_this<OffloadedFileOpenHandler> {
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> settings;
        // None while the sync starter is not there: nothing is requested.
        std::shared_ptr<CloudLockerSyncRequesting> syncStarter;
        // Shows the sheet over the first main window's content and deletes it once dismissed;
        // without such a window it shows nothing.
        std::function<void(QDialog*)> presentSheet;
        std::function<void(const TrackableEvent&)> track;
        // Whole seconds since 1970.
        std::function<std::int64_t()> now;
        vexo::Logger* logger = nullptr;
    };

    explicit OffloadedFileOpenHandler(Collaborators collaborators);

    // Nothing without a locker or files.
    void openOffloadedFiles(const std::vector<OffloadedFileItem>& files,
                            const std::shared_ptr<Locker>& locker);
    void downloadOffloadedFiles(const std::vector<OffloadedFileItem>& files,
                                const std::shared_ptr<Locker>& locker);

    // The download request's event.
    static TrackableEvent downloadRequestEvent();

private:
    std::int64_t modificationTime(const OffloadedFileItem& file) const;

    Collaborators m_collaborators;
};

}  // namespace cofferix
