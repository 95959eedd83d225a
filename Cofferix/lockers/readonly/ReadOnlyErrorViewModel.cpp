/*
 * Carries out the user's choice about files that could not sync: decide later, revert them at
 * once, or export copies first and revert afterwards. Both reverting paths end in
 * `requestRevertingSync()`, but the export path gets there only from the handler's callback and
 * only with a complete set of copies. `fileURL()` decides for the export and the reveal alike
 * which paths count as inside the mounted locker.
 */
#include "lockers/readonly/ReadOnlyErrorViewModel.h"

#include <QDir>

#include "VexoLogger/Logger.h"
#include "lockers/ports/FilesDecryptionActionHandling.h"
#include "lockers/ports/LockerSyncRequesting.h"
#include "lockers/ports/SyncErrorViewFileDelegate.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/runtime/Locker.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// The export's running file operation with the counter it is counted in, released in that order.
struct HeldFileOperation {
    // Reads `this->counter` because the parameter of the same name has already been moved from.
    HeldFileOperation(std::shared_ptr<LockerFilesOperationsCounter> counter, const QString& uuid)
        : counter(std::move(counter)), operation(*this->counter, uuid) {}
    // Has to be declared before `operation`: members are built in this order and destroyed in
    // reverse, so the counter outlives the operation that refers to it.
    std::shared_ptr<LockerFilesOperationsCounter> counter;
    LockerFileOperation operation;
};

}  // namespace

ReadOnlyErrorViewModel::ReadOnlyErrorViewModel(std::shared_ptr<Locker> locker,
                                               std::vector<CXCoreSyncFileResult> files,
                                               Collaborators collaborators)
    : m_locker(std::move(locker)),
      m_files(std::move(files)),
      m_collaborators(std::move(collaborators)) {}

QString ReadOnlyErrorViewModel::subtitle() const {
    return uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("read_only_error_view_subtitle")),
        {QString::number(m_files.size())});
}

void ReadOnlyErrorViewModel::cancel() {
    track(EventAction::syncFailCancel);
}

void ReadOnlyErrorViewModel::syncWithoutSaving() {
    requestRevertingSync();
    track(EventAction::syncFailSyncWithoutSaving);
}

void ReadOnlyErrorViewModel::exportAndSync(std::function<void(bool synced)> onDone) {
    std::vector<QUrl> urls;
    bool everyFileInside = true;
    for (const CXCoreSyncFileResult& file : m_files) {
        // With three files, one of them "../x", two URLs are exported and `everyFileInside` turns
        // false; even a `written` outcome then gives `synced == false`.
        if (auto url = fileURL(m_locker->mountedURL(), file.path)) {
            urls.push_back(*url);
        } else {
            everyFileInside = false;
        }
    }
    if (!everyFileInside) {
        log("A file outside the locker is left out of the export", "exportAndSync");
    }
    // Keeps the export counted as running until the callback is done with it. It is shared because
    // `std::function` needs a copyable callable.
    auto held = std::make_shared<HeldFileOperation>(m_collaborators.fileOperationsCounter,
                                                    m_locker->uuid());
    std::weak_ptr<ReadOnlyErrorViewModel> weakSelf = weak_from_this();
    // Copied out so that the event is still sent when the view model is gone by the time the
    // export ends.
    const auto track = m_collaborators.track;
    m_collaborators.decrptionHandler->decryptFiles(
        std::move(urls), true,
        [weakSelf, held, everyFileInside, track,
         onDone = std::move(onDone)](FilesExportOutcome outcome) mutable {
            // Ends the counted operation before the sync is requested, so the export no longer
            // counts as running by then.
            held.reset();
            if (track) {
                track({EventCategory::lockerShare, EventAction::syncFailExportAndSync});
            }
            // The strong pointer also keeps the view model alive while `onDone` runs, which may
            // close the panel that owns it.
            const std::shared_ptr<ReadOnlyErrorViewModel> self = weakSelf.lock();
            if (!self) {
                return;
            }
            // Only a complete set of copies lets the local changes go.
            const bool synced = outcome == FilesExportOutcome::written && everyFileInside;
            if (synced) {
                self->requestRevertingSync();
            } else {
                self->log("The export wrote no complete set of copies: nothing is reverted",
                          "exportAndSync");
            }
            if (onDone) {
                onDone(synced);
            }
        });
}

bool ReadOnlyErrorViewModel::revealFile(const CXCoreSyncFileResult& file) {
    if (!fileURL(m_locker->mountedURL(), file.path)) {
        log("A file outside the locker is not revealed", "didClickFile(_:)");
        return false;
    }
    // A delegate that is gone changes nothing in the result: true means that the path lies inside
    // the locker, not that it was shown.
    if (const auto delegate = m_collaborators.fileDelegate.lock()) {
        delegate->revealFileInLockerBrowser(file, m_locker);
    }
    return true;
}

std::optional<QUrl> ReadOnlyErrorViewModel::fileURL(const QUrl& mountedURL, const QString& path) {
    if (!mountedURL.isLocalFile() || path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QStringList components = path.split(QLatin1Char('/'));
    // Compares whole components, so "docs/../x" is refused while "a..b/x" passes.
    if (components.contains(QStringLiteral(".."))) {
        return std::nullopt;
    }
    QString root = mountedURL.toLocalFile();
    // Avoids a doubled slash: "/mnt/v/" and "a/b.txt" give "/mnt/v/a/b.txt".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    return QUrl::fromLocalFile(root + QLatin1Char('/') + path);
}

void ReadOnlyErrorViewModel::requestRevertingSync() {
    // Shows the pending status, hands over a copy of the files to revert and goes to the front of
    // the waiting list; the empty completion means that nobody is told when the sync ends.
    m_collaborators.syncStarter->requestLockerSync(m_locker, true, m_files, true, {});
}

void ReadOnlyErrorViewModel::track(EventAction action) const {
    if (m_collaborators.track) {
        m_collaborators.track({EventCategory::lockerShare, action});
    }
}

void ReadOnlyErrorViewModel::log(const std::string& line, const char* function) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->info(line, vexo::LogCall{.function = function});
    }
}

}  // namespace cofferix
