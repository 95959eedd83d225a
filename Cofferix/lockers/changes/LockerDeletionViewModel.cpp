/*
 * Deletes a locker in stages: find its stored item, unmount it by force, remove its folder in the
 * background and, for a cloud locker, request the deletion in the cloud. Each stage starts from
 * the callback of the one before and holds the view model weakly, so releasing the view model ends
 * the chain. The object must therefore be owned by a shared pointer. The completion reports the
 * local removal, while the result of the cloud request goes to m_onCompleteObservableSubject.
 */
#include "lockers/changes/LockerDeletionViewModel.h"

#include <QFileInfo>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "core/ports/ItemRemovalPort.h"
#include "identity/unlock/UnlockErrors.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "lockers/runtime/Locker.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

namespace {

// Function labels written into the log lines. They differ from the C++ method names, so a search
// of the logs has to use these texts.
constexpr char kDeleteFunction[] = "deleteLocker(undoManager:completion:)";
constexpr char kCloudFunction[] = "performCloudDeletion(item:cofferixItem:)";

}  // namespace

LockerDeletionViewModel::LockerDeletionViewModel(Collaborators collaborators,
                                                 std::shared_ptr<Locker> locker,
                                                 bool isLockerShared, int maxStringLength)
    : m_collaborators(std::move(collaborators)),
      m_locker(std::move(locker)),
      m_isLockerShared(isLockerShared),
      m_maxStringLength(maxStringLength) {}

void LockerDeletionViewModel::log(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->info(line, vexo::LogCall{.function = kDeleteFunction});
    }
}

void LockerDeletionViewModel::logError(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->error(line, vexo::LogCall{.function = kDeleteFunction});
    }
}

// Strips the seven characters of ".locker", so "Work.v2.locker" gives "Work.v2". Other names lose
// what follows their last dot, except that a leading dot is no separator: ".hidden" stays whole.
QString LockerDeletionViewModel::lockerName() const {
    const QString name = m_locker->containerURL().fileName();
    if (name.endsWith(QLatin1String(".locker"))) {
        return name.chopped(7);
    }
    const int dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString LockerDeletionViewModel::titleKey() const {
    return m_isLockerShared ? QStringLiteral("locker_deletion_screen_shared_title")
                            : QStringLiteral("locker_deletion_screen_title");
}

// Compares only the first n characters, ignoring case, where n is the smaller of the limit and the
// name's length. With a limit of 5 and the name "Holidays", n is 5: "holid" and "HOLIDAYS"
// confirm, "holi" does not.
bool LockerDeletionViewModel::isConfirmed(const QString& typed) const {
    const QString name = lockerName();
    const int n = std::min<int>(m_maxStringLength, static_cast<int>(name.size()));
    return typed.left(n).toLower() == name.left(n).toLower();
}

void LockerDeletionViewModel::deleteLocker(
    std::function<void(const std::optional<CommonError>&)> completion) {
    const QString uuid = m_locker->uuid();
    log("Delete button pressed, uuid: " + uuid.toStdString());
    std::optional<api::LockerItem> found;
    // A missing repository and a null item list are treated like an empty list: nothing is found
    // and the alert below is shown.
    if (const auto items = m_collaborators.folderItemsStorageRepository
                               ? m_collaborators.folderItemsStorageRepository->items()
                               : nullptr) {
        for (const api::LockerItem& item : *items) {
            // Both sides are lowered because the same identifier may be written in different case,
            // such as "AB12" and "ab12".
            if (QString::fromStdString(item.id).toLower() == uuid.toLower()) {
                // Copied, because the item list is released at the end of the if statement while
                // the item is needed through the later stages.
                found = item;
                break;
            }
        }
    }
    // Nothing has been unmounted or removed yet, so a locker without a stored item stays as it is.
    if (!found) {
        if (m_collaborators.showAlert) {
            m_collaborators.showAlert(CommonError::itemNotFound());
        }
        return;
    }
    // The volume's server, the sync journal and the file database use the folder: they end
    // before it goes.
    const std::weak_ptr<LockerDeletionViewModel> weak = weak_from_this();
    // The item and the completion move into the callback, since this method may return before it
    // runs. If the view model is gone by then, the folder is not removed.
    m_locker->unmountByForce([weak, item = *found, completion = std::move(completion)] {
        if (const auto self = weak.lock()) {
            self->removeFolder(item, completion);
        }
    });
}

void LockerDeletionViewModel::removeFolder(
    const api::LockerItem& item,
    std::function<void(const std::optional<CommonError>&)> completion) {
    const std::weak_ptr<LockerDeletionViewModel> weak = weak_from_this();
    const QString folder = m_locker->containerURL().toLocalFile();
    // The item and the completion are copied into this callback: the item parameter refers to an
    // object owned by the unmount callback, which may not live as long.
    m_collaborators.removal->removeItemsInBackground(
        {folder}, [weak, item, completion](const std::optional<QString>& failure) {
            // The strong pointer lasts for the whole callback, so the view model survives even if
            // onDelete or the completion drops its last other owner.
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const std::string uuid = self->m_locker->uuid().toStdString();
            // A failed removal ends the chain before onDelete and the cloud request, so neither
            // the list nor the cloud copy is touched.
            if (failure) {
                self->logError("Failed to delete locker, uuid: " + uuid + ": " +
                               failure->toStdString());
                if (completion) {
                    completion(CommonError::custom(*failure));
                }
                return;
            }
            const bool cloud = self->m_locker->type() == LockerType::cloud;
            self->log(std::string("Deleted locker, type - ") + (cloud ? "cloud" : "local") +
                      " locally, uuid: " + uuid);
            // Runs before the cloud request, so the locker leaves the list whatever the cloud
            // answers. m_locker is still held here and can be used afterwards.
            if (self->onDelete) {
                self->onDelete(*self->m_locker);
            }
            if (cloud) {
                self->performCloudDeletion(item);
            }
            // Doesn't wait for the cloud: success here means that the local folder is gone.
            if (completion) {
                completion(std::nullopt);
            }
        });
}

void LockerDeletionViewModel::performCloudDeletion(const api::LockerItem& cofferixItem) {
    // This check comes before the metadata removal, so the sync metadata is kept when there is no
    // way to request the cloud deletion.
    if (m_locker->type() != LockerType::cloud || !m_collaborators.cxcoreDeleteLocker) {
        return;
    }
    if (m_collaborators.syncMetadata) {
        m_collaborators.syncMetadata->removeMetadata(m_locker->uuid());
    }
    const std::weak_ptr<LockerDeletionViewModel> weak = weak_from_this();
    // The bag keeps the subscription for as long as the view model lives. Destroying the view
    // model disposes it, and the weak captures avoid a cycle between the two.
    m_disposeBag.insert(
        m_collaborators
            .cxcoreDeleteLocker(QString::fromStdString(cofferixItem.id), m_locker->containerURL())
            .subscribe(
                [weak](const rx::Unit&) {
                    const auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    if (self->m_collaborators.logger) {
                        self->m_collaborators.logger->info(
                            "Deleted cloud locker from cloud, uuid: " +
                                self->m_locker->uuid().toStdString(),
                            vexo::LogCall{.function = kCloudFunction});
                    }
                    self->m_onCompleteObservableSubject.onNext(rx::Unit());
                    self->m_onCompleteObservableSubject.onCompleted();
                    // Comes last because replacing the bag drops the very subscription whose
                    // handler is running.
                    self->m_disposeBag = rx::DisposeBag();
                },
                [weak](const rx::Error& error) {
                    const auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    if (self->m_collaborators.logger) {
                        self->m_collaborators.logger->error(
                            "Failed to delete files: " + describeError(error).toStdString(),
                            vexo::LogCall{.function = kCloudFunction});
                    }
                    // The local folder is already gone at this point, so the error concerns only
                    // the cloud side. It ends the subject, and no completion event follows.
                    self->m_onCompleteObservableSubject.onError(error);
                }));
}

}  // namespace cofferix
