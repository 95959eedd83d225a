#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "core/CXCoreClientProtocol.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "core/ports/ItemRemovalPort.h"
#include "core/ports/VisibleFilesPort.h"
#include "foundation/ServiceName.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Deletes a cloud locker: in the core, then its now empty folder, then one reconcile of the cloud
// locker list. Made with make_shared (the chain holds it weakly).
class CXCoreDeleteLockerService : public std::enable_shared_from_this<CXCoreDeleteLockerService> {
public:
    struct Collaborators {
        std::shared_ptr<CloudLockersListReconcilerPort> reconciler;
        std::shared_ptr<VisibleFilesPort> visibleFiles;
        std::shared_ptr<ItemRemovalPort> removal;
    };

    // `homeFolder` holds "Cofferix/.cloud", under which every cloud locker lives.
    CXCoreDeleteLockerService(std::shared_ptr<CXCoreClientProtocol> client,
                              Collaborators collaborators, QString homeFolder,
                              vexo::Logger& logger);
    // With the given removal and reconciler, the default visible-files filter, the user's home
    // and the application's logger.
    static std::shared_ptr<CXCoreDeleteLockerService> make(
        std::shared_ptr<CXCoreClientProtocol> client, std::shared_ptr<ItemRemovalPort> removal,
        std::shared_ptr<CloudLockersListReconcilerPort> reconciler);

    // `lockerItemId` is the locker's item id, `containerURL` its folder. Emits one empty value
    // once the reconcile has run and never completes; a failed core delete fails the stream
    // before anything is removed or reconciled.
    rx::Observable<rx::Unit> deleteLocker(const QString& lockerItemId, const QUrl& containerURL);

    // Removes the container's parent folder when nothing visible is left in it and it is a
    // locker folder of the cloud folder (".cloud/<user folder>/<parent>", no link, no mount
    // point). Always emits one empty value and completes; the removal ends in the background.
    rx::Observable<rx::Unit> deleteParentFolderIfEmpty(const QUrl& containerURL);

private:
    void removeIfEmpty(const QUrl& containerURL);
    bool isRemovableLockerParent(const QString& parent) const;

    const std::shared_ptr<CXCoreClientProtocol> m_client;
    const Collaborators m_ports;
    const QString m_homeFolder;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

// Its own interface: registered under its protocol's name.
template <>
struct cofferix::ServiceName<cofferix::CXCoreDeleteLockerService> {
    static constexpr std::string_view value = "CXCoreDeleteLockerServiceProtocol";
};
