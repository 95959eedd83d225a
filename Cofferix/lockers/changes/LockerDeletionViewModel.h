#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "api/records/LockerItem.h"
#include "rx/DisposeBag.h"
#include "rx/Event.h"
#include "rx/PublishSubject.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CommonError;
class FolderItemsStorageProtocol;
class ItemRemovalPort;
class Locker;
class SyncMetadataRemoving;

// What the deletion panel asks: the confirmation of the typed name, then the deletion of the
// locker on this computer (its volume ended by force first, then its folder) and, for a cloud
// locker, in the core and the cloud. Main thread; made with make_shared (callbacks hold it
// weakly). No widgets: alerts and the sound go through the panel.
class LockerDeletionViewModel : public std::enable_shared_from_this<LockerDeletionViewModel> {
public:
    struct Collaborators {
        // The sync results store's entry of a deleted cloud locker goes.
        std::shared_ptr<SyncMetadataRemoving> syncMetadata;
        std::shared_ptr<FolderItemsStorageProtocol> folderItemsStorageRepository;
        // Removes the folder in the background, never following links.
        std::shared_ptr<ItemRemovalPort> removal;
        // The core's deletion of a cloud locker by its item id and folder.
        std::function<rx::Observable<rx::Unit>(const QString&, const QUrl&)> cxcoreDeleteLocker;
        // A modal alert of the error.
        std::function<void(const CommonError&)> showAlert;
        vexo::Logger* logger = nullptr;
    };

    LockerDeletionViewModel(Collaborators collaborators, std::shared_ptr<Locker> locker,
                            bool isLockerShared, int maxStringLength = 3);

    // Called after the folder has been removed.
    std::function<void(Locker&)> onDelete;

    const std::shared_ptr<Locker>& locker() const { return m_locker; }
    bool isLockerShared() const { return m_isLockerShared; }
    // The folder's last component without its extension.
    QString lockerName() const;
    // The title's localisation key, its argument being lockerName().
    QString titleKey() const;
    // Whether the first min(maxStringLength, name length) characters of `typed` match the
    // name's, regardless of case.
    bool isConfirmed(const QString& typed) const;

    // Deletes the locker. `completion` gets the removal's error, or none, after the folder is
    // gone; when the locker's item is not stored the alert is shown and `completion` is not
    // called.
    void deleteLocker(std::function<void(const std::optional<CommonError>&)> completion);
    // One value and completion once the cloud locker is gone in the cloud, or the error.
    rx::Observable<rx::Unit> onCompleteObservable() const {
        return m_onCompleteObservableSubject.asObservable();
    }

private:
    void removeFolder(const api::LockerItem& item,
                      std::function<void(const std::optional<CommonError>&)> completion);
    void performCloudDeletion(const api::LockerItem& cofferixItem);
    void log(const std::string& line) const;
    void logError(const std::string& line) const;

    Collaborators m_collaborators;
    std::shared_ptr<Locker> m_locker;
    bool m_isLockerShared;
    int m_maxStringLength;
    rx::DisposeBag m_disposeBag;
    rx::PublishSubject<rx::Unit> m_onCompleteObservableSubject;
};

}  // namespace cofferix
