#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "lockers/records/LockerType.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Copies folders into a mounted locker; lives until its copy ends. GUI thread.
class LockerFilesCopying {
public:
    virtual ~LockerFilesCopying() = default;
    virtual void start() = 0;
};

// Called once the copy ends, with the URLs copied and the locker's type (none when the copy
// did not happen).
using LockerCopyCompletion = std::function<void(QList<QUrl>, std::optional<LockerType>)>;

// What opening a locker needs of the locker list and the file actions. GUI thread.
class LockerOpeningPort {
public:
    virtual ~LockerOpeningPort() = default;

    // Creates the locker when there is none at `locker`, unmounts the others, mounts it (trying
    // `retryCount` times) and shows it; `onMounted` (may be empty) runs once it is mounted.
    virtual void mountLockerAndMarkItAsPresented(const QUrl& locker, LockerType type,
                                                 int retryCount,
                                                 std::function<void()> onMounted) = 0;
    // A copier of `items` into the locker folder `container` for a conversion: the items are
    // copied, not moved, as the user's action; none when there is nothing to copy with.
    virtual std::shared_ptr<LockerFilesCopying> makeConversionCopier(
        const QUrl& container, const QList<QUrl>& items, LockerCopyCompletion completion) = 0;
};

}  // namespace cofferix
