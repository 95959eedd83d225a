#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/models/FileViewModel.h"
#include "uikit/alerts/AlertContents.h"

class QWidget;

namespace cofferix {

class DialogPresenter;

// What is about to be done with a selection. `export_` and `delete_` are the Part's export and
// delete, which C++ reserves.
enum class OffloadedFileOperation { export_, move, delete_, copy, rename, quickLook };

// The name the alert's text receives: "export", "move", "delete", "copy", "rename", "quickLook".
QString operationName(OffloadedFileOperation operation);

// Whether a selection holds files whose content is only in the cloud (state offloaded) before an
// operation that needs the content; mixed, syncing, error and no state pass. A refused operation
// gets an informational alert and its continuation never runs. Main thread.
class OffloadedFileCheck {
public:
    explicit OffloadedFileCheck(std::shared_ptr<DialogPresenter> dialogs);

    // Synchronously: none when nothing is offloaded (also for no files), else the alert, not shown.
    void offloadedFilesAlert(
        OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files,
        const std::function<void(std::optional<uikit::AlertInformationDataProviding>)>& completion)
        const;
    // The copy of the icon grid and of the outline list, and an action of the selection's menu:
    // the continuation runs once when the check passes; else the alert is shown window-modal over
    // `presenter` (none: the main window) and nothing else follows.
    void checkBeforeCollectionCopy(OffloadedFileOperation operation,
                                   const std::vector<FileViewModelPtr>& files,
                                   const std::function<void()>& copy,
                                   QWidget* presenter = nullptr) const;
    void checkBeforeOutlineCopy(OffloadedFileOperation operation,
                                const std::vector<FileViewModelPtr>& files,
                                const std::function<void()>& copy,
                                QWidget* presenter = nullptr) const;
    void checkBeforeMenuAction(OffloadedFileOperation operation,
                               const std::vector<FileViewModelPtr>& files,
                               const std::function<void()>& action,
                               QWidget* presenter = nullptr) const;

    // The message names the operation; it speaks of a folder when any selected model is one
    // (its own entry, links not followed), searching every model up to the first folder.
    static uikit::AlertInformationDataProviding makeAlert(
        OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files);

private:
    void checkThen(OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files,
                   const std::function<void()>& continuation, QWidget* presenter) const;

    std::shared_ptr<DialogPresenter> m_dialogs;
};

}  // namespace cofferix
