/*
 * Runs an add of files into a locker as a chain of callbacks: state check, copy, decision about
 * the sources, optional background removal, sync request, completion, reload. addFiles starts the
 * chain, handleAddResult picks the branch, and every successful branch ends in finishAdding. Each
 * asynchronous step captures a weak pointer and its own copies of the URLs and completion, so the
 * object holds no state of a running add, and the chain ends silently once the flow is gone. The
 * panel entry point wraps the same chain in a progress window.
 */
#include "browser/actions/AddFilesToContainerFlow.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/actions/AddFilesToLockerSourceCheckService.h"
#include "browser/actions/LoaderPresenting.h"
#include "browser/actions/ProgressRelay.h"
#include "browser/files/FileOperations.h"
#include "browser/models/FilesActionLogger.h"
#include "common/CommonError.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "rx/Event.h"
#include "shell/DialogPresenter.h"
#include "storage/accountsettings/AppSettingsNetworkingService.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

// The constructor is private, so std::make_shared cannot reach it. A shared owner is required:
// without one weak_from_this() is empty and the callbacks would drop their results.
std::shared_ptr<AddFilesToContainerFlow> AddFilesToContainerFlow::create(
    Collaborators collaborators) {
    return std::shared_ptr<AddFilesToContainerFlow>(
        new AddFilesToContainerFlow(std::move(collaborators)));
}

// The logger is picked from the member because the parameter has been moved from by then, so
// m_collaborators must stay declared before m_logger. A logger passed in has to outlive the flow.
AddFilesToContainerFlow::AddFilesToContainerFlow(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()) {}

void AddFilesToContainerFlow::addFiles(const QList<QUrl>& urls, const QUrl& destination,
                                       std::function<void(double)> onProgress,
                                       std::function<bool()> shouldCancel,
                                       SourceFilesHandling sourceHandling,
                                       std::function<void(const AddFlowResult&)> completion) {
    AddFilesDataPresenter& screen = *m_collaborators.dataPresenter;
    // An empty state, meaning no locker is shown, also differs from mounted and is refused here.
    // The refusal runs the completion before addFiles returns, so a caller must open its progress
    // window before the call.
    if (screen.currentLockerState() != LockerState::mounted) {
        completion({std::make_exception_ptr(CommonError::wrongLockerState()), {}});
        screen.reloadFiles(false);
        return;
    }
    // Told only after the state check: the drop between lockers takes the dragged items out of the
    // browser at this point, which a refused add must not do.
    screen.filesWillBeAdded(urls, destination);
    m_collaborators.actionHandler->addFiles(
        urls, destination, std::move(onProgress), std::move(shouldCancel),
        [weak = weak_from_this(), urls, sourceHandling,
         completion = std::move(completion)](const AddFilesResult& result) {
            if (const auto self = weak.lock()) {
                self->handleAddResult(urls, result.error, result.copied, sourceHandling,
                                      completion);
            }
        });
}

void AddFilesToContainerFlow::handleAddResult(const QList<QUrl>& urls,
                                              const std::exception_ptr& error,
                                              const QList<QUrl>& copied,
                                              SourceFilesHandling sourceHandling,
                                              const Completion& completion) {
    if (error) {
        // Nothing of a failed add is removed, also what was copied.
        completion({error, {}});
        m_collaborators.dataPresenter->reloadFiles(false);
        return;
    }
    // Stands before the keep check, so an add that leaves its sources in place is marked too.
    if (m_collaborators.appSettingsNetworkingService) {
        m_collaborators.appSettingsNetworkingService->markFileAdded();
    }
    // Keep wins over the remembered answer: with true stored, a paste still leaves its sources
    // alone.
    if (sourceHandling == SourceFilesHandling::keep) {
        finishAdding(nullptr, {}, completion);
        return;
    }
    // Three cases: true removes without asking, false keeps without asking, and no stored value
    // asks.
    const std::optional<bool> remembered =
        m_collaborators.settings->get(defaultsKeys::removeOriginalFilesAfterAdding);
    // In the second test the optional itself is checked, not its value: a stored false is present
    // and so ends the add there. With nothing stored and nothing copied there is no source to ask
    // about, so the question is skipped.
    if (remembered.value_or(false)) {
        removeSources(copied, completion);
    } else if (remembered || copied.isEmpty()) {
        finishAdding(nullptr, {}, completion);
    } else {
        askAboutRemoval(urls, copied, completion);
    }
}

void AddFilesToContainerFlow::askAboutRemoval(const QList<QUrl>& urls, const QList<QUrl>& copied,
                                              const Completion& completion) {
    // The wording depends on all requested URLs, while only the copied ones are up for removal.
    // Without the check service the general message is used.
    const bool external = m_collaborators.addFilesFlowCheckService &&
                          m_collaborators.addFilesFlowCheckService->allFilesAreInLockers(urls);
    DialogPresenter::Question question;
    question.message = uikit::localizedString(
        external ? QStringLiteral("confirm_original_removal_external_source_message")
                 : QStringLiteral("confirm_original_removal_message"));
    // The order matters: the answer is read back by index, and button 0 means move.
    question.buttons = QStringList{uikit::localizedString(QStringLiteral("alert_move_files")),
                                   uikit::localizedString(QStringLiteral("alert_copy_files"))};
    question.checkBoxTitle = uikit::localizedString(QStringLiteral("remember_removal_option"));
    m_collaborators.dialogs->ask(question, [weak = weak_from_this(), copied,
                                            completion](const DialogPresenter::Answer& answer) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const bool move = answer.button == 0;
        // Stored for both answers. Ticking the box and choosing copy stores false, so the next add
        // ends without a question; unticked, the setting stays as it was.
        if (answer.checkBoxTicked) {
            self->m_collaborators.settings->set(defaultsKeys::removeOriginalFilesAfterAdding,
                                                std::optional<bool>(move));
        }
        // The event records whether the originals are kept, so the label is the reverse of the
        // move flag: choosing move reports "no".
        const QString label = move ? QStringLiteral("no") : QStringLiteral("yes");
        if (self->m_collaborators.trackCurrentLockerEvent) {
            self->m_collaborators.trackCurrentLockerEvent(EventAction::keepOriginalOptionSelected,
                                                          label);
        } else {
            Tracker::trackCurrentLockerEvent(EventAction::keepOriginalOptionSelected, label);
        }
        if (move) {
            self->removeSources(copied, completion);
        } else {
            self->finishAdding(nullptr, {}, completion);
        }
    });
}

void AddFilesToContainerFlow::removeSources(const QList<QUrl>& copied,
                                            const Completion& completion) {
    // The removal ends in a later callback, so the URLs are captured by value for the log and the
    // result.
    removeItemsInBackground(
        copied, nullptr,
        [weak = weak_from_this(), copied, completion](const FileOperationResult& removal) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const FilesActionLogger logger(&self->m_logger);
            if (removal.succeeded()) {
                logger.successMessage(FileActionLogType::deleteAction, copied, removal.urls);
            } else {
                logger.errorMessage(FileActionLogType::deleteAction, removal.error, copied,
                                    removal.urls);
            }
            // A failed removal is reported as the error of the whole add, although the copies are
            // already in the locker.
            self->finishAdding(removal.error, copied, completion);
        });
}

void AddFilesToContainerFlow::finishAdding(const std::exception_ptr& error,
                                           const QList<QUrl>& removed,
                                           const Completion& completion) {
    AddFilesDataPresenter& screen = *m_collaborators.dataPresenter;
    // Reached by a failed removal; a failed copy is answered in handleAddResult. Neither asks for
    // a sync.
    if (error) {
        completion({error, {}});
        screen.reloadFiles(false);
        return;
    }
    if (const std::shared_ptr<Locker> locker = screen.currentLocker();
        locker && m_collaborators.cloudLockersSyncStarter) {
        m_collaborators.cloudLockersSyncStarter->requestLockerSync(locker, true, {}, true);
    }
    // The completion goes first so that the caller can close its progress window before the list
    // is rebuilt.
    completion({nullptr, removed});
    screen.reloadFiles(false);
}

void AddFilesToContainerFlow::addFilesFromPanelSelection(
    const std::optional<QList<QUrl>>& urls, std::function<void(std::exception_ptr)> completion) {
    const std::optional<QUrl> folder = m_collaborators.dataPresenter->currentDirectory();
    // No selection or no folder shown counts as nothing to do: the completion gets no error and no
    // window opens. An empty but present list still goes through addFiles.
    if (!urls || !folder) {
        completion(nullptr);
        return;
    }
    // The relay joins the two sides: the window gets its progress and cancel hooks, the copy
    // reports bytes to it and polls it for cancellation. Both sides share ownership, so it lives
    // as long as either needs it.
    const auto relay = std::make_shared<ProgressRelay>();
    m_collaborators.loaderPresenter->showLoader(
        LoaderDTO{*urls, *folder, LoaderActionType::encrypt}, relay->onProgress(),
        relay->onCancel());
    addFiles(
        *urls, *folder, [relay](double bytes) { relay->report(bytes); },
        [relay] { return relay->shouldCancel(); }, SourceFilesHandling::ask,
        [weak = weak_from_this(), completion](const AddFlowResult& result) {
            if (const auto self = weak.lock()) {
                self->m_collaborators.loaderPresenter->hideLoader();
            }
            completion(result.error);
        });
}

void AddFilesToContainerFlow::presentErrorIfNeeded(const std::exception_ptr& error) const {
    if (!error) {
        return;
    }
    // A cancel comes from the user, so an alert about it would only repeat what they did.
    if (const auto common = rx::errorAs<CommonError>(error);
        common && common->kind() == CommonError::Case::copyCanceled) {
        m_logger.info(common->errorDescription().toStdString(),
                      vexo::LogCall{.function = "presentErrorIfNeeded(error:)"});
        return;
    }
    presentErrorAlert(*m_collaborators.dialogs, error);
}

void presentErrorAlert(DialogPresenter& dialogs, const std::exception_ptr& error) {
    DialogPresenter::Question question;
    question.message = errorDescription(error);
    question.buttons = QStringList{uikit::localizedString(QStringLiteral("close"))};
    // The only button also answers Escape. The empty callback fits, as there is no choice to act
    // on.
    question.escapeButton = 0;
    question.style = DialogPresenter::Question::Style::critical;
    dialogs.ask(question, {});
}

}  // namespace cofferix
