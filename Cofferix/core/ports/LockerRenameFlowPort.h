#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "rx/Event.h"
#include "rx/Observable.h"

namespace cofferix {

// One rename of a locker: its identity, the new name and its folder before and after.
struct LockerRenameRequest {
    QString lockerUuid;
    QString newName;
    bool isCloud = false;
    QUrl oldURL;
    QUrl newURL;
    // Run when the new name holds characters a folder name cannot have.
    std::function<void()> onForbiddenCharacters;
};

// The rename of a locker on disk and in the user's list, owned by the locker folder changes.
// It moves the folder before it calls `coreRename`, so a failure leaves both names as they were.
class LockerRenameFlowPort {
public:
    virtual ~LockerRenameFlowPort() = default;
    // Emits once when the locker is renamed everywhere, then completes.
    virtual rx::Observable<rx::Unit> renameLocker(
        const LockerRenameRequest& request,
        std::function<rx::Observable<rx::Unit>()> coreRename) = 0;
};

// Until the flow is registered: every rename fails and nothing is renamed.
class UnregisteredLockerRenameFlow final : public LockerRenameFlowPort {
public:
    rx::Observable<rx::Unit> renameLocker(
        const LockerRenameRequest& request,
        std::function<rx::Observable<rx::Unit>()> coreRename) override;
};

}  // namespace cofferix
