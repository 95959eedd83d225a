#include "shell/app/LockerSyncRegistration.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "foundation/DependencySet.h"
#include "identity/unlock/PerUserStoreFactories.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/screens/OffloadedFileOpenHandler.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {
namespace {

class SetCloudFilesListHandlerFactory final : public CloudFilesListHandlerFactory {
public:
    explicit SetCloudFilesListHandlerFactory(const DependencySet& set) : m_set(set) {}

    std::shared_ptr<CloudFilesListHandler> makeCloudFilesListHandler(
        const QString& userId, const CXSecretBytes& secretKey) const override {
        auto gate = m_set.resolve<SecretKeyGate>();
        if (!gate) {
            return nullptr;
        }
        return std::make_shared<CloudFilesListHandler>(
            userId, secretKey, std::move(gate), PersistentStorage::shared(), vexo::appLogger());
    }

private:
    const DependencySet& m_set;
};

class SetLockerSyncMetadataStorageFactory final : public LockerSyncMetadataStorageFactory {
public:
    explicit SetLockerSyncMetadataStorageFactory(const DependencySet& set) : m_set(set) {}

    std::shared_ptr<LockerSyncMetadataStorage> makeSyncMetadataStorage(
        const QString& userId, const CXSecretBytes& secretKey) const override {
        const std::weak_ptr<UserLockersHandler> list = m_set.resolve<UserLockersHandler>();
        return LockerSyncMetadataStorage::create(
            userId, secretKey,
            {m_set.resolve<SecretKeyGate>(), PersistentStorage::shared(),
             [list]() -> std::optional<QString> {
                 const auto lockers = list.lock();
                 const auto uuid = lockers ? lockers->presentedLockerUuid() : std::nullopt;
                 return uuid ? std::optional<QString>(QString::fromStdString(*uuid)) : std::nullopt;
             },
             &vexo::appLogger()});
    }

private:
    const DependencySet& m_set;
};

}  // namespace

void registerCloudFilesListHandlerFactory(DependencySet& set) {
    set.store<CloudFilesListHandlerFactory>(std::make_shared<SetCloudFilesListHandlerFactory>(set));
}

void registerLockerSyncMetadataStorageFactory(DependencySet& set) {
    set.store<LockerSyncMetadataStorageFactory>(
        std::make_shared<SetLockerSyncMetadataStorageFactory>(set));
}

std::shared_ptr<OffloadedFileOpenHandler> makeOffloadedFileOpenHandler(const DependencySet& set) {
    const auto sheets = set.require<ModalViewsCoordinatorProtocol>();
    OffloadedFileOpenHandler::Collaborators c;
    c.settings = PersistentStorage::shared();
    c.presentSheet = [sheets](QDialog* sheet) { sheets->presentAsSheet(sheet); };
    c.track = &Tracker::trackEvent;
    c.logger = &vexo::appLogger();
    return std::make_shared<OffloadedFileOpenHandler>(std::move(c));
}

}  // namespace cofferix
