#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "foundation/ServiceName.h"

namespace cofferix {

// One of the user's lockers as the shell sees it.
struct LockerStatus {
    enum class Mount { unmounted, mounting, mounted };
    enum class Sync {
        synced,
        syncing,
        pending,
        offline,
        failed,
        readOnlyMode,
        offloaded,
        mixed,
        unsupportedVersion,
        loggedOut
    };
    Mount mount = Mount::unmounted;
    std::optional<Sync> sync;  // none: the locker has no sync state handler
    QString mountPoint;        // where it is mounted (or mounting); empty when it is not
};

// The locker currently shown in the file browser.
struct PresentedLocker {
    QUrl mountedURL;
    QUrl containerURL;
    bool isCloud = false;
};

// The user's lockers, kept by the locker list. GUI thread.
class LockersPort {
public:
    virtual ~LockersPort() = default;

    virtual QList<LockerStatus> userLockers() const = 0;
    virtual std::optional<PresentedLocker> presentedLocker() const = 0;
    // Unmounts every mounted locker, by force.
    virtual void unmountLockers() = 0;
    // No locker is presented any more; the presented locker's listeners are told.
    virtual void clearPresentedLocker() {}
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, LockersPort);
