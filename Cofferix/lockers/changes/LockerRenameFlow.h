#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/TrackableEvent.h"
#include "core/ports/LockerRenameFlowPort.h"
#include "rx/RunningSubscriptions.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudLockersListReconcilerPort;
class UserLockersHandler;

// The rename of a locker: its volume is unmounted (softly, else by force) so no open file of the
// server breaks, the folder is moved without replacing anything, then the core renames it; a core
// failure moves the folder back. Then the event, the list drops the old folder, presents the new
// one and the cloud list is reconciled. Main thread; made with make_shared (steps hold it weakly).
class LockerRenameFlow final : public LockerRenameFlowPort,
                               public std::enable_shared_from_this<LockerRenameFlow> {
public:
    struct Collaborators {
        std::shared_ptr<CloudLockersListReconcilerPort> reconciler;
        std::function<void(const TrackableEvent&)> track;
        vexo::Logger* logger = nullptr;
    };

    explicit LockerRenameFlow(Collaborators collaborators);
    // The list, once it is made.
    void attach(const std::shared_ptr<UserLockersHandler>& list) { m_list = list; }

    // Emits once when the locker is renamed everywhere, then completes. Fails with CommonError:
    // the target exists or the folder cannot be moved (nothing renamed), or the core's error (the
    // folder moved back).
    rx::Observable<rx::Unit> renameLocker(
        const LockerRenameRequest& request,
        std::function<rx::Observable<rx::Unit>()> coreRename) override;

    // Moves `from` to `to` unless something exists at `to`; the error's text, or none.
    static std::optional<QString> moveFolder(const QUrl& from, const QUrl& to);

private:
    void moveAndRename(const LockerRenameRequest& request,
                       const std::function<rx::Observable<rx::Unit>()>& coreRename,
                       const rx::Observer<rx::Unit>& observer);
    void finish(const LockerRenameRequest& request, const rx::Observer<rx::Unit>& observer);
    // Makes, presents and mounts the locker of `folder` anew.
    void presentAgain(const QUrl& folder, bool isCloud);
    // A failure line: it names the locker, so it is a debug line.
    void logError(const std::string& line) const;

    Collaborators m_collaborators;
    std::weak_ptr<UserLockersHandler> m_list;
    rx::RunningSubscriptions m_subscriptions;
};

}  // namespace cofferix
