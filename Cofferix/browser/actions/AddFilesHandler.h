#pragma once

#include <QList>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "browser/files/FileOperations.h"
#include "common/analytics/EventLabels.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class AnimationPresenter;
class DialogPresenter;
class FilesGrouping;
class Locker;

// The answer to the file-already-exists question; a question closed without a button is stop.
enum class ConflictAction { replace = 0, keepBoth = 1, stop = 2, skip = 3 };

// The sources by how they are copied: nothing of their name at the destination, under a free
// name, or in place of the item there. `containingDestination` holds the sources that are the
// destination folder or lie above it, which are never copied.
struct ResolvedSources {
    QList<QUrl> plain;
    QList<QUrl> keepBoth;
    QList<QUrl> replace;
    QList<QUrl> containingDestination;
};

// The end of an add: the last error (none when every batch succeeded) and the sources of the
// batches that succeeded.
struct AddFilesResult {
    std::exception_ptr error;
    QList<QUrl> copied;
};

// Copies files and folders into one destination folder (into a mounted locker that is what
// encrypts them). Every taken name is settled with the user first, one question after the other;
// then the plain copies, the copies under free names and the replacements run one batch after
// another on one work item, so a free name is never taken by a batch running beside it. A locker
// or an application is never put into a locker. Main thread only; made through create(): the
// batches reach the handler weakly, and once it is gone the add ends without a report.
class AddFilesHandler : public std::enable_shared_from_this<AddFilesHandler> {
public:
    struct Collaborators {
        std::shared_ptr<DialogPresenter> dialogs;
        // The size grouping the usage tracking reports through; none: no tracking.
        std::shared_ptr<FilesGrouping> grouping;
        // The locker the browser presents; none: no tracking.
        std::function<std::shared_ptr<Locker>()> presentedLocker;
        // The application's when none is given.
        vexo::Logger* logger = nullptr;
    };

    // `animation` (held weakly by its owner's lifetime: it must outlive the handler) spins while
    // the batches copy; none: no spinner.
    static std::shared_ptr<AddFilesHandler> create(AnimationPresenter* animation,
                                                   bool trackEventsAndCountUsage,
                                                   std::optional<AddFilesSource> addFilesSource,
                                                   Collaborators collaborators);

    // Asks about the taken names, then copies. `onProgress` receives the bytes copied in the whole
    // add so far and `shouldCancel` is asked between chunks, both on a background thread. The
    // completion runs once, on the main queue, after the last batch: with copyFolderToItself
    // (the first such source's name) when a source held the destination, with a batch's error
    // when one failed (a later one wins), and the sources of the batches that succeeded.
    void addFiles(const QList<QUrl>& urls, const QUrl& destination,
                  std::function<void(double)> onProgress, std::function<bool()> shouldCancel,
                  std::function<void(const AddFilesResult&)> completion);
    // The sources sorted by the answers; `done` runs once, on the main thread, when every question
    // is answered (at once when none is asked).
    void resolveConflicts(const QList<QUrl>& urls, const QUrl& destination,
                          std::function<void(ResolvedSources)> done);
    // One copy batch: refused with lockerInLockerUnsupported or appInLockerUnsupported (the locker
    // first) when a source holds a ".locker" or an ".app", else copyItemsInBackground.
    void copy(const QList<QUrl>& urls, const QUrl& destination,
              std::function<void(double)> onProgress, std::function<bool()> shouldCancel,
              bool keepBoth, FileOperationCompletion completion);
    // The replace batch: after the same refusals, each source is copied under a temporary name
    // beside its target and then exchanged with it, and the old item removed; a copy that fails
    // or is cancelled leaves the target as it was and no temporary copy. Logs "File replace
    // action started".
    void replace(const QList<QUrl>& urls, const QUrl& destination,
                 std::function<void(double)> onProgress, std::function<bool()> shouldCancel,
                 FileOperationCompletion completion);

private:
    struct Run;

    AddFilesHandler(AnimationPresenter* animation, bool trackEventsAndCountUsage,
                    std::optional<AddFilesSource> addFilesSource, Collaborators collaborators);

    // The refusal of a batch, or none.
    std::exception_ptr refusal(const QList<QUrl>& urls) const;
    void runNextBatch(const std::shared_ptr<Run>& run);
    void batchEnded(const std::shared_ptr<Run>& run, const QList<QUrl>& sources,
                    const FileOperationResult& result);
    void track(const QList<QUrl>& sources);

    AnimationPresenter* const m_animation;
    const bool m_trackEventsAndCountUsage;
    const std::optional<AddFilesSource> m_addFilesSource;
    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
