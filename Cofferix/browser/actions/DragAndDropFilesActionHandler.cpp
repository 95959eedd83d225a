/*
 * Carries out one drop or paste by checking the target, opening the progress window and handing
 * the copy to the add-files flow. A drop comes in through proceedWithDrop, passes the checks in
 * drop and ends in completionHandler, which updates file records for the sources that were
 * removed. A paste keeps its sources and so needs no record work. The locker member must be set
 * before the copy starts, as the operation count and the record updates read it. Both paths end in
 * finish, which is why one handler serves one action.
 */
#include "browser/actions/DragAndDropFilesActionHandler.h"

#include <QFileInfo>

#include "VexoLogger/Logger.h"
#include "browser/actions/AddFilesToContainerFlow.h"
#include "browser/actions/LoaderPresenting.h"
#include "browser/actions/PresentedLockerTracking.h"
#include "browser/actions/ProgressRelay.h"
#include "browser/actions/ReadOnlyLocker.h"
#include "browser/actions/RenameFileHandler.h"
#include "browser/files/FileUtilities.h"
#include "common/CommonError.h"
#include "common/files/FileLocation.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/runtime/Locker.h"
#include "shell/DialogPresenter.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {

namespace {

const char* const kDropRemoveFromDB = "removeFromDB(_:in:)";

// The slash is stripped first because QFileInfo gives an empty name for a path that ends in one:
// "/V/docs/" gives "docs" here.
QString lastComponent(const QUrl& url) {
    return QFileInfo(url.adjusted(QUrl::StripTrailingSlash).toLocalFile()).fileName();
}

}  // namespace

std::shared_ptr<DragAndDropFilesActionHandler> DragAndDropFilesActionHandler::create(
    Collaborators collaborators) {
    return std::shared_ptr<DragAndDropFilesActionHandler>(
        new DragAndDropFilesActionHandler(std::move(collaborators)));
}

// The logger and the records handler are built from members, so m_collaborators and m_logger must
// stay declared before m_records.
DragAndDropFilesActionHandler::DragAndDropFilesActionHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()),
      m_records(RenameFileHandler::create(nullptr, {}, &m_logger)) {}

// Without the folder items storage no locker counts as view-only.
bool DragAndDropFilesActionHandler::isReadOnly(const Locker* item) const {
    return m_collaborators.folderItems && isReadOnlyLocker(item, *m_collaborators.folderItems);
}

OffloadedFileOperation DragAndDropFilesActionHandler::dragOperationKind() const {
    if (!locker || !isReadOnly(locker.get())) {
        return OffloadedFileOperation::copy;
    }
    // An answer never given counts as false, so the drag shows as a copy.
    const std::optional<bool> remove =
        m_collaborators.persistanceStorage->get(defaultsKeys::removeOriginalFilesAfterAdding);
    return remove.value_or(false) ? OffloadedFileOperation::move : OffloadedFileOperation::copy;
}

// Made on first use and then kept, so hideLoader reaches the same window that showLoader opened.
LoaderPresenting& DragAndDropFilesActionHandler::loader() {
    if (!m_loaderPresenter) {
        m_loaderPresenter = m_collaborators.makeLoaderPresenter();
    }
    return *m_loaderPresenter;
}

void DragAndDropFilesActionHandler::finish() {
    if (m_finished) {
        return;
    }
    // Set before the callback, so a call to finish from inside onFinished does nothing.
    m_finished = true;
    if (onFinished) {
        onFinished();
    }
}

std::exception_ptr DragAndDropFilesActionHandler::pasteFiles(const QList<QUrl>& urls,
                                                             const QUrl& destination,
                                                             std::function<void()> completion) {
    // Only an exact match with the destination is refused here. The error is returned for the
    // caller to show, not alerted, and one match stops the whole paste.
    for (const QUrl& url : urls) {
        if (isSameLocation(url, destination)) {
            if (completion) {
                completion();
            }
            finish();
            return std::make_exception_ptr(
                CommonError::copyFolderToItself(lastComponent(destination)));
        }
    }
    // The paste hot key reaches here where the menus offer no paste.
    const std::vector<std::shared_ptr<Locker>> lockers = m_collaborators.userLockers();
    // Looks for the mounted locker that holds the destination. Lockers without a mount URL are
    // skipped before their path is compared. A view-only match ends the paste with no error, so
    // the caller sees nothing to report.
    for (const std::shared_ptr<Locker>& candidate : lockers) {
        if (!candidate->mountedURL().isEmpty() &&
            isSameOrDescendant(candidate->mountedURL(), destination) &&
            isReadOnly(candidate.get())) {
            m_logger.info("Paste into a view-only locker ignored",
                          vexo::LogCall{.function = "pasteFiles(urls:into:completion:)"});
            if (completion) {
                completion();
            }
            finish();
            return nullptr;
        }
    }
    const auto relay = std::make_shared<ProgressRelay>();
    // Opened before the copy starts, because the flow can answer at once, for example when the
    // locker is not mounted, and the window must be there to be hidden.
    loader().showLoader(LoaderDTO{urls, destination, LoaderActionType::encrypt},
                        relay->onProgress(), relay->onCancel());
    // With keep, the result never lists removed sources, so the callback has only the window, a
    // possible error and the two endings to handle.
    m_collaborators.addFilesHandler->addFiles(
        urls, destination, [relay](double bytes) { relay->report(bytes); },
        [relay] { return relay->shouldCancel(); }, SourceFilesHandling::keep,
        [weak = weak_from_this(), completion](const AddFlowResult& result) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->loader().hideLoader();
            self->m_collaborators.addFilesHandler->presentErrorIfNeeded(result.error);
            if (completion) {
                completion();
            }
            self->finish();
        });
    return nullptr;
}

void DragAndDropFilesActionHandler::proceedWithDrop(
    const std::optional<uikit::AlertInformationDataProviding>& alert,
    const std::vector<FileViewModelPtr>& items, const QUrl& destination,
    const std::shared_ptr<Locker>& dropLocker) {
    // An alert means nothing is dropped, so the locker is left as it was. Otherwise it is set
    // before the call below, which may start the copy.
    if (!alert) {
        locker = dropLocker;
    }
    proceedWithDrop(alert, items, destination);
}

void DragAndDropFilesActionHandler::proceedWithDrop(
    const std::optional<uikit::AlertInformationDataProviding>& alert,
    const std::vector<FileViewModelPtr>& items, const QUrl& destination) {
    if (alert) {
        m_collaborators.dialogs->showAlert(*alert, {});
        finish();
        return;
    }
    QList<QUrl> urls;
    // Offloaded items are left out and the rest still go ahead; an item without a state counts as
    // available. If all are offloaded, the drop ends without a message.
    for (const FileViewModelPtr& item : items) {
        if (!item->state() || item->state()->kind() != FileViewModel::State::Case::offloaded) {
            urls << item->url();
        }
    }
    if (urls.isEmpty()) {
        finish();
        return;
    }
    drop(urls, destination);
}

void DragAndDropFilesActionHandler::drop(const QList<QUrl>& urls, const QUrl& destination) {
    // Dropping an item on itself or on the folder it is already in changes nothing, so it ends
    // without a message. For example, "/V/docs/a.txt" dropped on "/V/docs" has that folder as its
    // parent. One such item stops the whole drop.
    for (const QUrl& url : urls) {
        if (isSameLocation(url, destination) ||
            isSameLocation(url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash),
                           destination)) {
            finish();
            return;
        }
    }
    for (const QUrl& url : urls) {
        // A folder copied into its own descendant would walk into its copy.
        if (isSameOrDescendant(url, destination)) {
            presentErrorAlert(*m_collaborators.dialogs,
                              std::make_exception_ptr(CommonError::copyFolderToItself(
                                  lastComponent(url))));
            finish();
            return;
        }
    }
    // Only files from outside the mounted lockers are tracked as an intent to add; moving items
    // between lockers is not.
    QList<QUrl> outside;
    for (const QUrl& url : urls) {
        if (!isInMountedLocker(url)) {
            outside << url;
        }
    }
    if (!outside.isEmpty()) {
        trackForPresentedLocker(m_collaborators.grouping, m_collaborators.presentedLocker,
                                EventAction::addFileIntent, outside, AddFilesSource::dragDrop);
    }
    const auto relay = std::make_shared<ProgressRelay>();
    loader().showLoader(LoaderDTO{urls, destination, LoaderActionType::encrypt},
                        relay->onProgress(), relay->onCancel());
    // Held in a shared pointer because std::function needs a callback that can be copied. It marks
    // a running file operation on the destination locker for the length of the copy.
    std::shared_ptr<LockerFileOperation> running;
    if (locker && m_collaborators.operationsCounter) {
        running =
            std::make_shared<LockerFileOperation>(*m_collaborators.operationsCounter, locker->uuid());
    }
    // The presented locker decides about the sources: if it is view-only they are kept without a
    // question. With none presented, the remembered answer or the question applies.
    const std::shared_ptr<Locker> presented =
        m_collaborators.presentedLocker ? m_collaborators.presentedLocker() : nullptr;
    const SourceFilesHandling handling = presented && isReadOnly(presented.get())
                                             ? SourceFilesHandling::keep
                                             : SourceFilesHandling::ask;
    m_collaborators.addFilesHandler->addFiles(
        urls, destination, [relay](double bytes) { relay->report(bytes); },
        [relay] { return relay->shouldCancel(); }, handling,
        [weak = weak_from_this(), destination, running](const AddFlowResult& result) mutable {
            // Let go before the handler is locked, so the operation is released even when the
            // handler is gone, and before onFinished runs. The lambda is mutable for this reset.
            running.reset();
            if (const auto self = weak.lock()) {
                self->completionHandler(result.removed, destination, result.error);
            }
        });
}

// The first match in list order wins; null means the URL lies in none of the mounted lockers.
std::shared_ptr<Locker> DragAndDropFilesActionHandler::sourceLocker(const QUrl& url) const {
    for (const std::shared_ptr<Locker>& candidate : m_collaborators.userLockers()) {
        if (!candidate->mountedURL().isEmpty() &&
            isSameOrDescendant(candidate->mountedURL(), url)) {
            return candidate;
        }
    }
    return nullptr;
}

void DragAndDropFilesActionHandler::completionHandler(const QList<QUrl>& addedUrls,
                                                      const QUrl& destination,
                                                      const std::exception_ptr& error) {
    loader().hideLoader();
    // These URLs are the sources the flow removed, not the new copies. After a plain copy or a
    // failure the list is empty and the records stay untouched.
    if (locker && !addedUrls.isEmpty()) {
        const std::shared_ptr<Locker> source = sourceLocker(addedUrls.first());
        for (const QUrl& url : addedUrls) {
            // Two different mount paths mean the file has left its old locker, so its record there
            // goes. Within one locker the record is kept and renamed to the new place.
            if (source && source->mountedPath() != locker->mountedPath()) {
                removeFromDB(recordName(url, *source), *source);
            } else {
                // Builds the new path by hand, with the slash stripped to avoid a double one:
                // "/V/a/x.txt" moved to "/V/b/" becomes "/V/b/x.txt".
                const QUrl moved = QUrl::fromLocalFile(
                    destination.adjusted(QUrl::StripTrailingSlash).toLocalFile() +
                    QLatin1Char('/') + lastComponent(url));
                renameDBFile(recordName(url, *locker), recordName(moved, *locker), *locker);
            }
        }
    }
    // Called after a failure or a plain copy too, then with an empty list.
    if (m_collaborators.onRemove) {
        m_collaborators.onRemove(addedUrls);
    }
    const vexo::LogCall call{.function = "completionHandler(addedUrls:destination:error:)"};
    if (!error) {
        m_logger.info("Drag and drop action performed successfully", call);
    } else {
        m_logger.info("Drag and drop action failed", call);
        // The progress window is already hidden here, so the alert does not compete with it. A
        // cancelled copy is only logged by the flow.
        m_collaborators.addFilesHandler->presentErrorIfNeeded(error);
    }
    finish();
}

void DragAndDropFilesActionHandler::removeFromDB(const QString& name, const Locker& inLocker) {
    const std::shared_ptr<RealmHelper>& records = inLocker.objectStoreHelper();
    if (!records) {
        return;
    }
    try {
        // A linear search by name that deletes the first match and returns at once, so the loop
        // does not go on over items that have just changed.
        for (const FileItem& item : records->allItems()) {
            if (item.name == name) {
                records->write(RealmHelper::deleteItemsWriteBlock({item}));
                return;
            }
        }
    } catch (const std::exception&) {
        // The error stops here: the file itself is already gone, so a record that could not be
        // deleted must not fail the drop.
        m_logger.error("Failed to remove object from DB after delete action",
                       vexo::LogCall{.function = kDropRemoveFromDB});
    }
}

void DragAndDropFilesActionHandler::renameDBFile(const QString& oldName, const QString& newName,
                                                 const Locker& inLocker) {
    m_records->renameDBFile(oldName, newName, inLocker);
}

}  // namespace cofferix
