#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "lockers/records/LockerType.h"

namespace cofferix {

// What a locker's change observation asks of the rest of the application: the user's list, the
// inactivity lock, the visible-file test, the change-triggered sync and the stored default locker
// URL. Main thread.
class LockerChangeReactions {
public:
    virtual ~LockerChangeReactions() = default;

    // Whether any of the user's lockers syncs now.
    virtual bool anyLockerSyncing() const = 0;
    // Counts as the user's activity for the inactivity lock.
    virtual void inputOutputOperationPerformed() = 0;
    // The paths, in order, that a user would see.
    virtual QStringList visibleFiles(const QStringList& paths) const = 0;
    // A cloud locker asks for a sync because of the local change at `url`.
    virtual void syncLockerAfterLocalChange(const QString& lockerUuid, const QUrl& url) = 0;
    // The list drops the locker of `containerURL`, unmounting it by force.
    virtual void removeLocker(const QUrl& containerURL) = 0;
    // The list makes, presents and mounts the locker of `containerURL`.
    virtual void mountLockerAndMarkItAsPresented(const QUrl& containerURL, LockerType type,
                                                 int retryCount) = 0;
    // "default_locker_url": none when none is stored; saving and removing ignore failures.
    virtual std::optional<QUrl> defaultLockerURL() const = 0;
    virtual void saveDefaultLockerURL(const QUrl& url) = 0;
    virtual void removeDefaultLockerURL() = 0;
};

}  // namespace cofferix
