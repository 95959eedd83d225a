#pragma once

#include <QList>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/analytics/EventLabels.h"
#include "lockers/records/LockerType.h"
#include "lockers/runtime/LockerStateListener.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class AddFilesHandler;
class AppSettingsNetworkingServiceProtocol;
class DialogPresenter;
class LoaderPresenting;

enum class FileCopierTrigger { onboarding = 0, userAction = 1 };

// Brings files into a locker that is about to mount: once the locker of `containerURL` reports
// mounted, asks move or copy (when not given), copies with the progress window and removes the
// sources of a whole move. Runs at most once. A locker that goes from mounting back to unmounted
// ends the wait: the copier leaves the listeners and completes with no URLs and no type. Main
// thread only; made through create() (the copy's completion holds it weakly, so its creator keeps
// it until the completion has run).
class LockerFilesCopier : public LockerStateListener,
                          public std::enable_shared_from_this<LockerFilesCopier> {
public:
    // The URLs to bring in (empty when the copy did not happen) and the locker's type (none then).
    using CopyCompletion = std::function<void(QList<QUrl>, std::optional<LockerType>)>;

    struct Collaborators {
        std::shared_ptr<AddFilesHandler> addFilesHandler;
        std::shared_ptr<LoaderPresenting> loaderPresenter;
        std::shared_ptr<AppSettingsNetworkingServiceProtocol> appSettingsService;
        std::shared_ptr<DialogPresenter> dialogs;
        // The application's when none is given.
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<LockerFilesCopier> create(
        const QUrl& containerURL, const QList<QUrl>& filesURLS, std::optional<bool> moveFiles,
        FileCopierTrigger trigger, std::optional<AddFilesSource> addFilesSource,
        CopyCompletion onCopyCompletion, Collaborators collaborators);

    void stateChanged(Locker& locker) override;

    const QUrl& containerURL() const { return m_containerURL; }
    const QList<QUrl>& filesURLS() const { return m_filesURLS; }
    std::optional<AddFilesSource> addFilesSource() const { return m_addFilesSource; }

private:
    LockerFilesCopier(const QUrl& containerURL, const QList<QUrl>& filesURLS,
                      std::optional<bool> moveFiles, FileCopierTrigger trigger,
                      std::optional<AddFilesSource> addFilesSource, CopyCompletion onCopyCompletion,
                      Collaborators collaborators);

    void copy(const QUrl& destination, LockerType type, bool move);
    void copyEnded(LockerType type, bool move, const std::exception_ptr& error,
                   const QList<QUrl>& copied);
    void removeSources(const QList<QUrl>& copied);

    const QUrl m_containerURL;
    const QList<QUrl> m_filesURLS;
    const std::optional<bool> m_moveFiles;
    const FileCopierTrigger m_trigger;
    const std::optional<AddFilesSource> m_addFilesSource;
    CopyCompletion m_onCopyCompletion;
    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
    // A mount attempt of the locker was seen, so a later unmounted means it failed.
    bool m_sawMounting = false;
};

}  // namespace cofferix
