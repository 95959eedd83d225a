#pragma once

#include <QList>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/models/FileViewModel.h"
#include "browser/models/OffloadedFileCheck.h"
#include "uikit/alerts/AlertContents.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class AddFilesToContainerFlow;
class DialogPresenter;
class FilesGrouping;
class FolderItemsStorageProtocol;
class LoaderPresenting;
class Locker;
class LockerFilesOperationsCounter;
class PersistentStorage;
class RenameFileHandler;

// One drop or paste of files into a folder of a mounted locker: the progress window, the copy
// through the add-files flow (which keeps or removes the sources), the file records of moved
// files, and the view's callbacks. `onFinished` runs once on every way out, so the view can
// let the handler go. Main thread only; made through create(): the copy holds it weakly.
class DragAndDropFilesActionHandler
    : public std::enable_shared_from_this<DragAndDropFilesActionHandler> {
public:
    struct Collaborators {
        std::shared_ptr<AddFilesToContainerFlow> addFilesHandler;
        std::function<void(const QList<QUrl>&)> onRemove;
        std::shared_ptr<PersistentStorage> persistanceStorage;
        // Made on the first drop when empty.
        std::function<std::shared_ptr<LoaderPresenting>()> makeLoaderPresenter;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        std::function<std::vector<std::shared_ptr<Locker>>()> userLockers;
        std::function<std::shared_ptr<Locker>()> presentedLocker;
        std::shared_ptr<LockerFilesOperationsCounter> operationsCounter;
        // None: no analytics.
        FilesGrouping* grouping = nullptr;
        std::shared_ptr<DialogPresenter> dialogs;
        // The application's when none is given.
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<DragAndDropFilesActionHandler> create(Collaborators collaborators);

    std::shared_ptr<Locker> locker;
    std::function<void()> onFinished;

    // Move for a drop out of a view-only locker whose remembered choice is to remove the
    // originals; copy otherwise.
    OffloadedFileOperation dragOperationKind() const;
    // Copies into `destination`, keeping the sources. copyFolderToItself (the destination's
    // name) when a pasted URL is the destination, after `completion`; nothing is copied into a
    // view-only locker. Else none, and `completion` runs when the copy ends.
    std::exception_ptr pasteFiles(const QList<QUrl>& urls, const QUrl& destination,
                                  std::function<void()> completion = {});
    // The offloaded-file check's continuation: its alert (shown, nothing dropped) or none.
    void proceedWithDrop(const std::optional<uikit::AlertInformationDataProviding>& alert,
                         const std::vector<FileViewModelPtr>& items, const QUrl& destination);
    void proceedWithDrop(const std::optional<uikit::AlertInformationDataProviding>& alert,
                         const std::vector<FileViewModelPtr>& items, const QUrl& destination,
                         const std::shared_ptr<Locker>& dropLocker);

    // Each of a locker's file records: nothing without a database or a record; a failed write
    // is logged.
    void removeFromDB(const QString& name, const Locker& inLocker);
    void renameDBFile(const QString& oldName, const QString& newName, const Locker& inLocker);

private:
    explicit DragAndDropFilesActionHandler(Collaborators collaborators);

    void drop(const QList<QUrl>& urls, const QUrl& destination);
    void completionHandler(const QList<QUrl>& addedUrls, const QUrl& destination,
                           const std::exception_ptr& error);
    LoaderPresenting& loader();
    // The locker whose mount point is the URL's path or a leading part of it.
    std::shared_ptr<Locker> sourceLocker(const QUrl& url) const;
    bool isReadOnly(const Locker* item) const;
    void finish();

    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
    std::shared_ptr<LoaderPresenting> m_loaderPresenter;
    std::shared_ptr<RenameFileHandler> m_records;
    bool m_finished = false;
};

}  // namespace cofferix
