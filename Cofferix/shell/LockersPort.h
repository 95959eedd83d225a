#pragma once

#include <QList>
#include <QUrl>
#include <optional>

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
};

}  // namespace cofferix
