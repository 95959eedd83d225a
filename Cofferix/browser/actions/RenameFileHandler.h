#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "browser/actions/RenameRecords.h"
#include "lockers/records/LockerType.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CloudLockerSyncRequesting;
class ToolbarNavigationHistory;

// What a successful rename hands back: the entry as asked and the locker's type.
struct RenameSuccess {
    RenameEntry urls;
    std::optional<LockerType> type;
};

// Success, or the failure's error (CommonError, std::filesystem::filesystem_error).
struct RenameResult {
    std::exception_ptr error;
    RenameSuccess success;

    bool succeeded() const { return !error; }
};

using RenameCompletion = std::function<void(const RenameResult&)>;

// Renames one item inside a mounted locker: the checks, a move that never replaces, then the
// locker's file record, the history and a sync request. Every rename of the browser reaches the
// disk here. Main thread only; made through create(): the moves' completions hold the handler
// weakly, and once it is gone they skip the record, the history and the sync request.
class RenameFileHandler : public std::enable_shared_from_this<RenameFileHandler> {
public:
    // No sync starter: no request. `logger` is the application's when none is given.
    static std::shared_ptr<RenameFileHandler> create(
        std::shared_ptr<CloudLockerSyncRequesting> cloudLockersSyncStarter,
        std::shared_ptr<ToolbarNavigationHistory> history = {}, vexo::Logger* logger = nullptr);

    // The completion runs exactly once: at once for a request refused before the move
    // (noAccessToLocker without a locker, invalidURL for a new URL that is not a sibling with a
    // name, fileAlreadyExists for a name a record holds), else on the main queue after the move
    // (fileAlreadyExists for a name taken on disk, or the move's error).
    void renameLocalFile(const std::shared_ptr<Locker>& locker, const RenameEntry& urls,
                         RenameCompletion completion);
    // The same once subscribed: one value and the end, or the error. Disposing does not stop a
    // move that has started.
    rx::Observable<RenameSuccess> renameLocalFile(std::shared_ptr<Locker> locker, RenameEntry urls);
    // renameLocalFile and, once it succeeded, one step on the request's undo history whose undo
    // renames back and whose redo renames again (neither pushes a step), each reporting to the
    // completion.
    void rename(const RenameFileHandlerParamsPtr& params, RenameCompletion completion);
    // The reverse rename of the request, pushing no step: the undo action of a caller that keeps
    // its own history.
    void renameReversed(const RenameFileHandlerParamsPtr& params, RenameCompletion completion);
    // Gives the first record named `oldName` (names relative to the mount point) the new name in
    // one write transaction; nothing without a database or a record. A failure is only logged.
    void renameDBFile(const QString& oldName, const QString& newName, const Locker& locker);

private:
    RenameFileHandler(std::shared_ptr<CloudLockerSyncRequesting> cloudLockersSyncStarter,
                      std::shared_ptr<ToolbarNavigationHistory> history, vexo::Logger& logger);

    // The refusal before the move, or none.
    std::exception_ptr checkBeforeMove(const Locker& locker, const RenameEntry& urls) const;
    void afterMove(const std::shared_ptr<Locker>& locker, const RenameEntry& urls);
    // The entries at or below the old location lead to the same places under the new one.
    void rewriteHistory(const RenameEntry& urls);

    const std::shared_ptr<CloudLockerSyncRequesting> m_cloudLockersSyncStarter;
    const std::shared_ptr<ToolbarNavigationHistory> m_history;
    vexo::Logger& m_logger;
};

// The item's path relative to the locker's mount point, the name its file record carries; the
// whole path for an item outside it.
QString recordName(const QUrl& url, const Locker& locker);

}  // namespace cofferix
