#pragma once

#include <QString>
#include <memory>

#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"

namespace cofferix {

class CloudFilesListHandler;
class LockerSyncMetadataStorage;

// Make the per-user stores of the lockers and of the sync when the user's key is unlocked; their
// areas register them. The user settings come from EncryptedUserSettingsStorageFactory.
class LockerSyncMetadataStorageFactory {
public:
    virtual ~LockerSyncMetadataStorageFactory() = default;
    // For the user's decimal id and identity secret key.
    virtual std::shared_ptr<LockerSyncMetadataStorage> makeSyncMetadataStorage(
        const QString& userId, const CXSecretBytes& secretKey) const = 0;
};

class CloudFilesListHandlerFactory {
public:
    virtual ~CloudFilesListHandlerFactory() = default;
    virtual std::shared_ptr<CloudFilesListHandler> makeCloudFilesListHandler(
        const QString& userId, const CXSecretBytes& secretKey) const = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, LockerSyncMetadataStorageFactory);
COFFERIX_SERVICE_NAME(cofferix, CloudFilesListHandlerFactory);
