#pragma once

#include <QList>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/EventAction.h"
#include "lockers/runtime/LockerState.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class AddFilesHandler;
class AddFilesToLockerSourceCheckServiceProtocol;
class AnimationPresenter;
class AppSettingsNetworkingServiceProtocol;
class CloudLockerSyncRequesting;
class DialogPresenter;
class FileSelectionFromPanelHandler;
class LoaderPresenting;
class Locker;
class PersistentStorage;
class PurchaseWindowPresenting;
class UndoManager;

// The standard alert of an error: its description and "close".
void presentErrorAlert(DialogPresenter& dialogs, const std::exception_ptr& error);

// What becomes of the sources after a successful add: the remembered answer or the removal
// question, or they stay.
enum class SourceFilesHandling { ask = 0, keep = 1 };

// The screen the flow adds into. Main thread only.
class AddFilesDataPresenter {
public:
    virtual ~AddFilesDataPresenter() = default;
    virtual std::optional<QUrl> currentDirectory() const = 0;
    // None when no locker is shown.
    virtual std::optional<LockerState> currentLockerState() const = 0;
    virtual std::shared_ptr<Locker> currentLocker() const = 0;
    // Told as the copy starts; nothing by default.
    virtual void filesWillBeAdded(const QList<QUrl>& /*urls*/, const QUrl& /*destination*/) {}
    // Rebuilds the list of the folder shown.
    virtual void reloadFiles(bool force) = 0;
};

// The end of an add: its error, or the sources that were removed (empty when none were).
struct AddFlowResult {
    std::exception_ptr error;
    QList<QUrl> removed;
};

// What the browser runs when files are put into the shown locker: the state check, the copy
// through the add-files handler, then the sources kept or removed as the user says (an answer
// that can be remembered), a sync request and a reload. Main thread only; made through create():
// a running add holds the flow weakly and stops where it is once the flow is gone.
class AddFilesToContainerFlow : public std::enable_shared_from_this<AddFilesToContainerFlow> {
public:
    struct Collaborators {
        // The screen that owns the flow and outlives it.
        AddFilesDataPresenter* dataPresenter = nullptr;
        // Held; the add path does not use them.
        std::shared_ptr<PurchaseWindowPresenting> purchaseWindowPresenter;
        UndoManager* undoManager = nullptr;
        std::shared_ptr<LoaderPresenting> loaderPresenter;
        std::shared_ptr<FileSelectionFromPanelHandler> fileSelectionHandler;
        std::shared_ptr<AddFilesHandler> actionHandler;
        // Held; the same screen spins for the action handler.
        AnimationPresenter* animationPresenter = nullptr;
        std::shared_ptr<AppSettingsNetworkingServiceProtocol> appSettingsNetworkingService;
        // None: no sync request.
        std::shared_ptr<CloudLockerSyncRequesting> cloudLockersSyncStarter;
        std::shared_ptr<AddFilesToLockerSourceCheckServiceProtocol> addFilesFlowCheckService;
        std::shared_ptr<DialogPresenter> dialogs;
        // Where "removeOriginalFilesAfterAdding" is kept.
        std::shared_ptr<PersistentStorage> settings;
        // Tracker::trackCurrentLockerEvent when empty.
        std::function<void(EventAction, const QString&)> trackCurrentLockerEvent;
        // The application's when none is given.
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<AddFilesToContainerFlow> create(Collaborators collaborators);

    // Copies into `destination` of the shown locker, which must be mounted (else
    // wrongLockerState). A failed add never removes a source. The completion runs at most once,
    // on the main thread; the list is reloaded after it.
    void addFiles(const QList<QUrl>& urls, const QUrl& destination,
                  std::function<void(double)> onProgress, std::function<bool()> shouldCancel,
                  SourceFilesHandling sourceHandling,
                  std::function<void(const AddFlowResult&)> completion);
    // The files chosen in the add button's panel, added into the folder shown with the progress
    // window open from the start; the completion gets the add's error.
    void addFilesFromPanelSelection(const std::optional<QList<QUrl>>& urls,
                                    std::function<void(std::exception_ptr)> completion);
    // A cancelled copy is only logged; any other error is shown.
    void presentErrorIfNeeded(const std::exception_ptr& error) const;

    const Collaborators& collaborators() const { return m_collaborators; }

private:
    explicit AddFilesToContainerFlow(Collaborators collaborators);

    using Completion = std::function<void(const AddFlowResult&)>;
    void handleAddResult(const QList<QUrl>& urls, const std::exception_ptr& error,
                         const QList<QUrl>& copied, SourceFilesHandling sourceHandling,
                         const Completion& completion);
    void askAboutRemoval(const QList<QUrl>& urls, const QList<QUrl>& copied,
                         const Completion& completion);
    void removeSources(const QList<QUrl>& copied, const Completion& completion);
    void finishAdding(const std::exception_ptr& error, const QList<QUrl>& removed,
                      const Completion& completion);

    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
