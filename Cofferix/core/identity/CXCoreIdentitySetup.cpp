/*
 * Chains up to three steps into one stream: get the organisation's root folder item, add the base
 * identity, then add the organisation identity from that item. A user without a membership goes
 * straight to the base step. Each later step starts from the value of the one before, so an error
 * ends the chain there. Registration builds both services over one client and one settings store.
 */
#include "core/identity/CXCoreIdentitySetup.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "api/components/ComponentStreams.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "core/CoreClientServices.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

CXCoreIdentitySetup::CXCoreIdentitySetup(
    std::shared_ptr<CXCoreAddBaseIdentityServiceProtocol> baseIdentityService,
    std::shared_ptr<CXCoreAddB2BIdentityServiceProtocol> b2bIdentityService,
    std::shared_ptr<RootFolderServicePort> rootFolderService,
    std::shared_ptr<const PersistentStorage> persistanceStorage, vexo::Logger& logger)
    : m_baseIdentityService(std::move(baseIdentityService)),
      m_b2bIdentityService(std::move(b2bIdentityService)),
      m_rootFolderService(std::move(rootFolderService)),
      m_persistanceStorage(std::move(persistanceStorage)),
      m_logger(&logger) {}

rx::Observable<rx::Unit> CXCoreIdentitySetup::setupIdentities(const CXSecretBytes& secretKey) {
    // Read afresh on each call, so a membership stored since the last unlock counts.
    const auto user = currentUser(*m_persistanceStorage);
    if (!user) {
        return failedStream<rx::Unit>(CommonError::userNotFound());
    }
    // Membership decides, not the organisation key: a user who still has a key but no
    // `organizationUser` gets the base identity alone.
    if (!user->organizationUser) {
        return m_baseIdentityService->addBaseIdentity();
    }
    // A member whose root folder was never created (the acceptance reached the service, the
    // creation did not) gets it now rather than being locked out at every unlock.
    vexo::Logger* const logger = m_logger;
    auto stored = m_rootFolderService->rootFolderItem();
    rx::Observable<api::LockerItem> rootFolder =
        stored ? rx::Observable<api::LockerItem>::just(std::move(*stored))
               : m_rootFolderService->createRootFolderIfMissing(secretKey).catchError(
                     [logger](const rx::Error& error) {
                         // Works on the copied logger pointer instead of `this`, so the handler
                         // stays valid when the set-up is destroyed first; the logger must outlive
                         // the stream.
                         logger->error("Error: no organisation root folder could be made: " +
                                       describeError(error).toStdString());
                         // Replaces the repair's own error, which survives in the log line above.
                         // Errors of the two identity steps are chained on later and pass through
                         // unchanged.
                         return failedStream<api::LockerItem>(CommonError::rootFolderNotFound());
                     });
    // The organisation step is prepared only once the base identity was added, on the thread
    // that delivers it; the key goes along as the stream's own copy.
    auto key = std::make_shared<const CXSecretBytes>(secretKey);
    // The stream does not keep the services alive. If one is gone when its turn comes, the stream
    // completes without a value, so completion alone does not prove that the identities were
    // added.
    std::weak_ptr<CXCoreAddBaseIdentityServiceProtocol> weakBase = m_baseIdentityService;
    std::weak_ptr<CXCoreAddB2BIdentityServiceProtocol> weakB2B = m_b2bIdentityService;
    return rootFolder.flatMap([weakBase, weakB2B, key](const api::LockerItem& item) {
        const auto base = weakBase.lock();
        if (!base) {
            return rx::Observable<rx::Unit>::empty();
        }
        return base->addBaseIdentity().flatMap([weakB2B, item, key](const rx::Unit&) {
            const auto b2b = weakB2B.lock();
            return b2b ? b2b->addB2BIdentity(item, *key) : rx::Observable<rx::Unit>::empty();
        });
    });
}

void registerIdentitySetup(DependencySet& set) {
    auto client = set.resolve<CXCoreClientProtocol>();
    auto keychain = set.resolve<KeychainServiceProtocol>();
    auto rootFolder = set.resolve<RootFolderServicePort>();
    // `qFatal` ends the process, so the three pointers are not null below.
    if (!client || !keychain || !rootFolder) {
        qFatal(
            "The identity set-up needs the core client, the keychain service and the root folder "
            "service registered before it");
    }
    const std::shared_ptr<const PersistentStorage> storage = PersistentStorage::shared();
    set.store<CXCoreAddBaseIdentityServiceProtocol>(
        std::make_shared<CXCoreAddBaseIdentityService>(storage, keychain, client));
    set.store<CXCoreAddB2BIdentityServiceProtocol>(
        std::make_shared<CXCoreAddB2BIdentityService>(storage, client, vexo::appLogger()));
    // Resolves the two services stored just above, so this store has to come last.
    set.store<CXCoreIdentitySetupProtocol>(
        std::make_shared<CXCoreIdentitySetup>(set.resolve<CXCoreAddBaseIdentityServiceProtocol>(),
                                              set.resolve<CXCoreAddB2BIdentityServiceProtocol>(),
                                              std::move(rootFolder), storage, vexo::appLogger()));
}

}  // namespace cofferix
