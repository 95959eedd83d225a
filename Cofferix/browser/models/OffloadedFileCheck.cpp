/*
 * Holds back a file operation when the selection contains an offloaded file, showing an alert in
 * its place. The three check methods all go through checkThen(), which asks offloadedFilesAlert()
 * for an alert and either runs the continuation or presents what makeAlert() built. The only state
 * kept is the dialog presenter.
 */
#include "browser/models/OffloadedFileCheck.h"

#include <algorithm>

#include "browser/files/FileUtilities.h"
#include "shell/DialogPresenter.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

// makeAlert() puts this text into the alert's title as it stands.
QString operationName(OffloadedFileOperation operation) {
    switch (operation) {
        case OffloadedFileOperation::export_:
            return QStringLiteral("export");
        case OffloadedFileOperation::move:
            return QStringLiteral("move");
        case OffloadedFileOperation::delete_:
            return QStringLiteral("delete");
        case OffloadedFileOperation::copy:
            return QStringLiteral("copy");
        case OffloadedFileOperation::rename:
            return QStringLiteral("rename");
        case OffloadedFileOperation::quickLook:
            return QStringLiteral("quickLook");
    }
    return {};
}

OffloadedFileCheck::OffloadedFileCheck(std::shared_ptr<DialogPresenter> dialogs)
    : m_dialogs(std::move(dialogs)) {}

// Calls the completion exactly once, before returning, with no alert when nothing is offloaded.
void OffloadedFileCheck::offloadedFilesAlert(
    OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files,
    const std::function<void(std::optional<uikit::AlertInformationDataProviding>)>& completion)
    const {
    // Looks only at the state of the listed models: one without a state does not count, and a
    // folder's contents are not searched. An empty list has no offloaded file, so the operation
    // goes ahead.
    const bool anyOffloaded = std::any_of(files.begin(), files.end(), [](const auto& model) {
        return model->state() && model->state()->kind() == FileViewModel::State::Case::offloaded;
    });
    completion(anyOffloaded ? std::optional(makeAlert(operation, files)) : std::nullopt);
}

void OffloadedFileCheck::checkBeforeCollectionCopy(OffloadedFileOperation operation,
                                                   const std::vector<FileViewModelPtr>& files,
                                                   const std::function<void()>& copy,
                                                   QWidget* presenter) const {
    checkThen(operation, files, copy, presenter);
}

void OffloadedFileCheck::checkBeforeOutlineCopy(OffloadedFileOperation operation,
                                                const std::vector<FileViewModelPtr>& files,
                                                const std::function<void()>& copy,
                                                QWidget* presenter) const {
    checkThen(operation, files, copy, presenter);
}

void OffloadedFileCheck::checkBeforeMenuAction(OffloadedFileOperation operation,
                                               const std::vector<FileViewModelPtr>& files,
                                               const std::function<void()>& action,
                                               QWidget* presenter) const {
    checkThen(operation, files, action, presenter);
}

void OffloadedFileCheck::checkThen(OffloadedFileOperation operation,
                                   const std::vector<FileViewModelPtr>& files,
                                   const std::function<void()>& continuation,
                                   QWidget* presenter) const {
    // Capturing by reference relies on the completion running before offloadedFilesAlert()
    // returns; deferring it would leave the references dangling.
    offloadedFilesAlert(operation, files, [&](const auto& alert) {
        if (!alert) {
            continuation();
        } else if (m_dialogs) {
            // The button handler is empty because the alert only informs: dismissing it does not
            // resume the operation. Without a dialog presenter nothing is shown, and the
            // continuation still does not run.
            m_dialogs->showAlert(
                *alert, [](DialogPresenter::AlertButton) {}, presenter);
        }
    });
}

uikit::AlertInformationDataProviding OffloadedFileCheck::makeAlert(
    OffloadedFileOperation operation, const std::vector<FileViewModelPtr>& files) {
    // The wording depends on the whole selection, not on which entry is offloaded: one offloaded
    // file next to any folder gets the folder text.
    const bool hasFolder = std::any_of(files.begin(), files.end(), [](const auto& model) {
        return isDirectoryEntry(model->url());
    });
    const QString key = hasFolder ? QStringLiteral("operation_with_offloaded_dir_alert_%@")
                                  : QStringLiteral("operation_with_offloaded_files_alert_%@");
    uikit::AlertInformationDataProviding alert;
    // The operation's name replaces the %@ of the localised string, so a translation has to keep
    // that placeholder.
    alert.title = uikit::formatLocalized(uikit::localizedString(key), {operationName(operation)});
    alert.firstButtonTitle = uikit::localizedString(QStringLiteral("alert_ok_button"));
    alert.style = uikit::AlertStyle::informational;
    return alert;
}

}  // namespace cofferix
