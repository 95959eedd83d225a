#include "shell/app/LockerChangesRegistration.h"

#include "VexoLogger/Logger.h"
#include "analytics/Tracker.h"
#include "core/CXCoreDeleteLockerService.h"
#include "core/CXCoreRenameLockerService.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "core/ports/VisibleFilesPort.h"
#include "foundation/DependencySet.h"
#include "lockers/changes/LockerChangeServices.h"
#include "lockers/changes/LockerRenameFlow.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/ports/LocalChangeSyncRequesting.h"
#include "shell/InactivityServiceProtocol.h"
#include "storage/keychain/KeychainStringStore.h"

namespace cofferix {

std::shared_ptr<LockerChangeServices> makeLockerChangeServices(DependencySet& set) {
    return std::make_shared<LockerChangeServices>(LockerChangeServices::Collaborators{
        set.resolve<InactivityServiceProtocol>(), std::make_shared<SyncHiddenNamesFilter>(),
        std::make_shared<NoLocalChangeSync>(),
        [] { return KeychainStringStore::shared().defaultLockerURL(); },
        [](const QString& url) {
            KeychainStringStore::shared().saveString(KeychainValueKey::defaultLockerURL, url);
        },
        [] { KeychainStringStore::shared().remove(KeychainValueKey::defaultLockerURL); }});
}

void registerDeleteLockerService(DependencySet& set) {
    set.store<CXCoreDeleteLockerService>(
        CXCoreDeleteLockerService::make(set.require<CXCoreClientProtocol>()));
}

void registerRenameLockerService(DependencySet& set) {
    const auto flow = std::make_shared<LockerRenameFlow>(LockerRenameFlow::Collaborators{
        std::make_shared<UnregisteredCloudLockersListReconciler>(vexo::appLogger()),
        &Tracker::trackEvent, &vexo::appLogger()});
    flow->attach(set.require<UserLockersHandler>());
    set.store<CXCoreRenameLockerService>(
        std::make_shared<CXCoreRenameLockerService>(set.require<CXCoreClientProtocol>(), flow));
}

}  // namespace cofferix
