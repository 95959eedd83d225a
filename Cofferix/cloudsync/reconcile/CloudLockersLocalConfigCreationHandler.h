#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/disk/CloudLocker.h"
#include "cxinterface/CXSecretBytes.h"
#include "lockers/records/LockerInfo.h"

namespace dispatch {
class Queue;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class FolderItemsStorageProtocol;

// Whether a name from the service may name a locker folder: not empty, "." or "..", without "/"
// or NUL, and "<name>.locker" within the file system's 255 bytes. The name comes from a decrypted
// item, which whoever shared the locker wrote.
bool isUsableCloudLockerName(const std::string& name);

// Makes the folder and configuration file of cloud lockers new to this computer:
// "<user folder>/<id>/<name>.locker/encrypted/_locker.config" naming the locker's item. Made with
// make_shared (a fetch's report holds it weakly); the caller's queue.
class CloudLockersLocalConfigCreationHandler final
    : public std::enable_shared_from_this<CloudLockersLocalConfigCreationHandler> {
public:
    // `directoryProvider`, `folderItems` and `logger` must outlive the handler.
    CloudLockersLocalConfigCreationHandler(CloudDirectoryProvider& directoryProvider,
                                           std::shared_ptr<CloudLockersProviding> lockerList,
                                           std::shared_ptr<FolderItemsStorageProtocol> folderItems,
                                           vexo::Logger& logger);

    // Sets up each locker in order; fetches the items once first when the cache lacks one of
    // them (whatever that fetch gives, the lockers are then tried). Calls `completion` once, on
    // `queue`, with true when no locker failed. Called on `queue`.
    void configs(const std::vector<CloudLocker>& lockers, const QString& userId,
                 const CXSecretBytes& key, dispatch::Queue& queue,
                 std::function<void(bool)> completion);

    // Throws CommonError itemAlreadyExist (a locker of that id is on disk: nothing written) or
    // itemNotFound (no cached item: only the user folder made), or LockerFileError when the
    // cipher folder cannot be made. A configuration that cannot be written is logged, not thrown.
    void createLocalConfig(const CloudLocker& locker,
                           const std::vector<LockerInfo>& existingLockers, const QString& userId);

private:
    void createAll(const std::vector<CloudLocker>& lockers, const QString& userId,
                   const std::function<void(bool)>& completion);
    bool hasAllItems(const std::vector<CloudLocker>& lockers) const;

    CloudDirectoryProvider& m_directoryProvider;
    std::shared_ptr<CloudLockersProviding> m_lockerListInDirProvider;
    std::shared_ptr<FolderItemsStorageProtocol> m_folderItems;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
