/*
 * Waits as a state listener for one locker to mount, then runs a single chain: the move-or-copy
 * question if needed, a type check, the copy behind a delayed progress window, the completion, the
 * removal of the sources. Leaving the listeners before the chain starts keeps it from running
 * twice. The callbacks of the question and the copy hold the copier weakly, so its owner must keep
 * it until the completion; the deletion holds it strongly. The mounted URL and the type are passed
 * along the chain by value, so the locker itself is not needed again.
 */
#include "browser/actions/LockerFilesCopier.h"

#include "VexoLogger/Logger.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/actions/AddFilesToContainerFlow.h"
#include "browser/actions/LoaderPresenting.h"
#include "browser/actions/ProgressRelay.h"
#include "browser/files/FileOperations.h"
#include "browser/models/FilesActionLogger.h"
#include "common/CommonError.h"
#include "common/files/FileLocation.h"
#include "lockers/records/LockerFolderRules.h"
#include "lockers/runtime/Locker.h"
#include "shell/DialogPresenter.h"
#include "storage/accountsettings/AppSettingsNetworkingService.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

std::shared_ptr<LockerFilesCopier> LockerFilesCopier::create(
    const QUrl& containerURL, const QList<QUrl>& filesURLS, std::optional<bool> moveFiles,
    FileCopierTrigger trigger, std::optional<AddFilesSource> addFilesSource,
    CopyCompletion onCopyCompletion, Collaborators collaborators) {
    return std::shared_ptr<LockerFilesCopier>(
        new LockerFilesCopier(containerURL, filesURLS, moveFiles, trigger, addFilesSource,
                              std::move(onCopyCompletion), std::move(collaborators)));
}

// m_collaborators is declared before m_logger, so the logger is taken from the member already
// filled and not from the parameter, which has been moved from by then.
LockerFilesCopier::LockerFilesCopier(const QUrl& containerURL, const QList<QUrl>& filesURLS,
                                     std::optional<bool> moveFiles, FileCopierTrigger trigger,
                                     std::optional<AddFilesSource> addFilesSource,
                                     CopyCompletion onCopyCompletion, Collaborators collaborators)
    : m_containerURL(containerURL),
      m_filesURLS(filesURLS),
      m_moveFiles(moveFiles),
      m_trigger(trigger),
      m_addFilesSource(addFilesSource),
      m_onCopyCompletion(std::move(onCopyCompletion)),
      m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()) {}

void LockerFilesCopier::stateChanged(Locker& locker) {
    if (!isSameLocation(locker.containerURL(), m_containerURL)) {
        return;
    }
    // An unmounted report counts as a failed mount only after this one: a locker that reports
    // unmounted before it starts mounting does not end the wait.
    if (locker.state() == LockerState::mounting) {
        m_sawMounting = true;
        return;
    }
    if (locker.state() == LockerState::unmounted && m_sawMounting) {
        // The mount failed: waiting on would keep the copier and its creator for ever.
        locker.removeStateListener(this);
        if (m_onCopyCompletion) {
            m_onCopyCompletion({}, std::nullopt);
        }
        return;
    }
    if (locker.state() != LockerState::mounted) {
        return;
    }
    const QUrl destination = locker.mountedURL();
    const LockerType type = locker.type();
    // Keeps this copier alive past its removal from the listeners, which may hold the last owner.
    const std::shared_ptr<LockerFilesCopier> self = shared_from_this();
    locker.removeStateListener(this);
    // Tests whether an answer was given, not which: false also skips the question and copies.
    if (m_moveFiles) {
        copy(destination, type, *m_moveFiles);
        return;
    }
    DialogPresenter::Question question;
    question.message = uikit::localizedString(QStringLiteral("confirm_original_removal_message"));
    // The order is part of the logic: button 0 is read as move in the answer below, and a complete
    // move ends in deleting the sources.
    question.buttons = QStringList{uikit::localizedString(QStringLiteral("alert_move_files")),
                                   uikit::localizedString(QStringLiteral("alert_copy_files"))};
    m_collaborators.dialogs->ask(question, [weak = weak_from_this(), destination,
                                            type](const DialogPresenter::Answer& answer) {
        if (const auto copier = weak.lock()) {
            // A question closed without a button keeps the sources.
            copier->copy(destination, type, answer.button == 0);
        }
    });
}

void LockerFilesCopier::copy(const QUrl& destination, LockerType type, bool move) {
    std::optional<CommonError> refusal;
    // One match refuses the whole batch, before the progress window or the copy starts. With both
    // kinds present the locker refusal is the one shown.
    if (containsFile(QStringLiteral("locker"), m_filesURLS, m_logger)) {
        refusal = CommonError::lockerInLockerUnsupported();
    } else if (containsFile(QStringLiteral("app"), m_filesURLS, m_logger)) {
        refusal = CommonError::appInLockerUnsupported();
    }
    if (refusal) {
        DialogPresenter::Question alert;
        alert.message = uikit::localizedString(QStringLiteral("file_type_not_supported"));
        alert.informativeText = refusal->errorDescription();
        alert.buttons = QStringList{uikit::localizedString(QStringLiteral("close"))};
        alert.escapeButton = 0;
        alert.style = DialogPresenter::Question::Style::informational;
        m_collaborators.dialogs->ask(alert, {});
        return;
    }
    // The window's and the copy's callbacks share the relay, so it lives as long as either needs
    // it, without the copier. The window is requested before the copy starts, so the hideLoader
    // call at the end comes after the show it has to undo.
    const auto relay = std::make_shared<ProgressRelay>();
    m_collaborators.loaderPresenter->showLoaderAfterDelay(
        LoaderDTO{m_filesURLS, destination, LoaderActionType::encrypt}, relay->onProgress(),
        relay->onCancel());
    m_collaborators.addFilesHandler->addFiles(
        m_filesURLS, destination, [relay](double bytes) { relay->report(bytes); },
        [relay] { return relay->shouldCancel(); },
        [weak = weak_from_this(), type, move](const AddFilesResult& result) {
            if (const auto copier = weak.lock()) {
                copier->copyEnded(type, move, result.error, result.copied);
            }
        });
}

void LockerFilesCopier::copyEnded(LockerType type, bool move, const std::exception_ptr& error,
                                  const QList<QUrl>& copied) {
    if (m_trigger == FileCopierTrigger::userAction && m_collaborators.appSettingsService) {
        m_collaborators.appSettingsService->markFileAdded();
    }
    // Hidden before the completion runs, so the caller is told once the progress window has been
    // dismissed.
    m_collaborators.loaderPresenter->hideLoader();
    // The creator may drop this copier in its completion; the deletion below still needs it.
    const std::shared_ptr<LockerFilesCopier> self = shared_from_this();
    if (m_onCopyCompletion) {
        m_onCopyCompletion(m_filesURLS, type);
    }
    // A partial move deletes nothing: with 3 sources and 2 copied, those 2 stay as well. The
    // completion has already run by now, so the caller hears of the files before the sources go.
    if (move && !error && copied.size() == m_filesURLS.size()) {
        removeSources(copied);
    }
}

void LockerFilesCopier::removeSources(const QList<QUrl>& copied) {
    // The deletion holds the copier: its creator has been told and may have let it go.
    removeItemsInBackground(
        copied, nullptr, [self = shared_from_this(), copied](const FileOperationResult& removal) {
            const FilesActionLogger logger(&self->m_logger);
            if (removal.succeeded()) {
                logger.successMessage(FileActionLogType::deleteAction, copied, removal.urls);
                return;
            }
            presentErrorAlert(*self->m_collaborators.dialogs, removal.error);
            logger.errorMessage(FileActionLogType::deleteAction, removal.error, copied,
                                removal.urls);
        });
}

}  // namespace cofferix
