#include "lockers/changes/LockerRenameFlow.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "common/files/FileLocation.h"
#include "common/files/MoveItem.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "lockers/changes/LockerDeletionFlow.h"
#include "lockers/list/UserLockersHandler.h"

namespace cofferix {

namespace {

constexpr int kPresentRetryCount = 3;
constexpr char kFunction[] = "renameLocker(params:)";

rx::Error errorOf(const QString& text) {
    return std::make_exception_ptr(CommonError::custom(text));
}

}  // namespace

LockerRenameFlow::LockerRenameFlow(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

std::optional<QString> LockerRenameFlow::moveFolder(const QUrl& from, const QUrl& to) {
    const auto alreadyExists = [&] {
        return QStringLiteral("An item named \"%1\" already exists in this location.")
            .arg(to.fileName());
    };
    try {
        moveItemNoReplace(from, to);
        return std::nullopt;
    } catch (const CommonError&) {
        return alreadyExists();
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code().value() == ENOTEMPTY) {
            return alreadyExists();
        }
        return QStringLiteral("\"%1\" could not be renamed: %2")
            .arg(from.fileName(), QString::fromLocal8Bit(std::strerror(error.code().value())));
    }
}

void LockerRenameFlow::logError(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->debug(line, vexo::LogCall{.function = kFunction});
    }
}

rx::Observable<rx::Unit> LockerRenameFlow::renameLocker(
    const LockerRenameRequest& request, std::function<rx::Observable<rx::Unit>()> coreRename) {
    const std::weak_ptr<LockerRenameFlow> weak = weak_from_this();
    return rx::Observable<rx::Unit>::create(
        [weak, request, coreRename = std::move(coreRename)](rx::Observer<rx::Unit> observer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Refused before anything changes: nothing is unmounted for a name that is taken.
            struct stat info {};
            if (::lstat(QFile::encodeName(request.newURL.toLocalFile()).constData(), &info) == 0) {
                observer.onError(
                    errorOf(QStringLiteral("An item named \"%1\" already exists in this location.")
                                .arg(request.newURL.fileName())));
                return;
            }
            const auto list = self->m_list.lock();
            std::shared_ptr<Locker> locker;
            if (list) {
                for (const auto& listed : list->userLockers()) {
                    if (isSameLocation(listed->containerURL(), request.oldURL)) {
                        locker = listed;
                        break;
                    }
                }
            }
            if (!locker) {
                self->moveAndRename(request, coreRename, observer);
                return;
            }
            locker->unmountSoftlyOrByForce([weak, request, coreRename, observer] {
                if (const auto flow = weak.lock()) {
                    flow->moveAndRename(request, coreRename, observer);
                }
            });
        });
}

void LockerRenameFlow::presentAgain(const QUrl& folder, bool isCloud) {
    if (const auto list = m_list.lock()) {
        // A fresh locker of the folder: the unmounted one stays presented otherwise.
        list->removeLocker(folder);
        list->mountLockerAndMarkItAsPresented(folder, std::nullopt,
                                              isCloud ? LockerType::cloud : LockerType::local,
                                              kPresentRetryCount);
    }
}

void LockerRenameFlow::moveAndRename(const LockerRenameRequest& request,
                                     const std::function<rx::Observable<rx::Unit>()>& coreRename,
                                     const rx::Observer<rx::Unit>& observer) {
    if (const std::optional<QString> failure = moveFolder(request.oldURL, request.newURL)) {
        logError("Failed to rename locker folder: " + failure->toStdString());
        presentAgain(request.oldURL, request.isCloud);
        observer.onError(errorOf(*failure));
        return;
    }
    const std::weak_ptr<LockerRenameFlow> weak = weak_from_this();
    const rx::Observable<rx::Unit> renamed = coreRename();
    m_subscriptions.add([&](const rx::RunningSubscriptions::Ended& ended) {
        // Its first value is the core's answer; nothing later counts.
        return renamed.subscribe(
            [weak, request, observer, ended](const rx::Unit&) {
                ended();
                if (const auto self = weak.lock()) {
                    self->finish(request, observer);
                }
            },
            [weak, request, observer, ended](const rx::Error& error) {
                ended();
                const auto self = weak.lock();
                if (self) {
                    // Both names stay as they were.
                    if (const std::optional<QString> back =
                            moveFolder(request.newURL, request.oldURL)) {
                        self->logError("Failed to move locker folder back: " + back->toStdString());
                    }
                    self->presentAgain(request.oldURL, request.isCloud);
                }
                observer.onError(error);
            },
            ended);
    });
}

void LockerRenameFlow::finish(const LockerRenameRequest& request,
                              const rx::Observer<rx::Unit>& observer) {
    if (m_collaborators.track) {
        m_collaborators.track(lockerEvent(EventAction::renameLockerSuccess,
                                          request.isCloud ? LockerType::cloud : LockerType::local));
    }
    if (const auto list = m_list.lock()) {
        list->removeLocker(request.oldURL);
    }
    presentAgain(request.newURL, request.isCloud);
    if (!m_collaborators.reconciler) {
        observer.onNext(rx::Unit());
        observer.onCompleted();
        return;
    }
    // The reconcile's stream never completes: its first value ends the rename.
    const rx::Observable<rx::Unit> reconciled = m_collaborators.reconciler->reconcileObservable();
    m_subscriptions.add([&](const rx::RunningSubscriptions::Ended& ended) {
        return reconciled.subscribe(
            [observer, ended](const rx::Unit&) {
                ended();
                observer.onNext(rx::Unit());
                observer.onCompleted();
            },
            [observer, ended](const rx::Error& error) {
                ended();
                observer.onError(error);
            },
            ended);
    });
}

}  // namespace cofferix
