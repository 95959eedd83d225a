#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/CoreInterfacePort.h"
#include "core/CoreRequests.h"
#include "foundation/ServiceName.h"
#include "rx/Event.h"
#include "rx/Observable.h"
#include "rx/Scheduler.h"

namespace cofferix {

class CXCoreClientTokenRefreshDelegate;

// The application's one gateway to the core library. Every operation is a cold stream: each
// subscription makes exactly one interface call (and at most one more after a token renewal),
// delivers its value once and completes, or fails with a CXCoreError (a renewal's own error in
// place of the first one). Disposing never stops a call that has started. The session, identity,
// locker, quota, remote-check and migration calls run on the core queue "com.cxcore.queue", one
// at a time in subscription order; the sync, pin-state, revert, listing and thumbnail calls run,
// blocking, on the subscribing thread. Safe from any thread.
class CXCoreClientProtocol {
public:
    virtual ~CXCoreClientProtocol() = default;

    // Held weakly: the caller keeps the delegate alive.
    virtual std::shared_ptr<CXCoreClientTokenRefreshDelegate> tokenRenewDelegate() const = 0;
    virtual void setTokenRenewDelegate(
        std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegate) = 0;
    // The interface object (null when the core gave none) and the core queue's scheduler, for
    // the token service's own `updateToken`.
    virtual std::shared_ptr<CoreInterfacePort> cxcore() const = 0;
    virtual const rx::Scheduler& scheduler() const = 0;

    // With the delegate's current token, the services' base URLs and the application's CA
    // bundle (caBundlePath), which the application's own HTTP client trusts too.
    virtual rx::Observable<rx::Unit> createAccountSession() = 0;
    virtual rx::Observable<rx::Unit> addIdentity(AddIdentityParams params) = 0;
    virtual rx::Observable<rx::Unit> addB2BIdentity(AddB2BIdentityParams params) = 0;
    // Without an interface object: success.
    virtual rx::Observable<rx::Unit> destroy() = 0;

    // Version 3, crypto version 1, not deleted.
    virtual rx::Observable<CXLockerCreateRes> lockerCreateFromProperties(
        LockerCreateProperties properties) = 0;
    virtual rx::Observable<rx::Unit> lockerDelete(QString lockerId) = 0;
    virtual rx::Observable<rx::Unit> lockerRename(QString lockerId, QString newLockerName) = 0;
    virtual rx::Observable<CXUserQuotas> getUserQuotas() = 0;

    // The result as a value, also when it carries the sync's error.
    virtual rx::Observable<CXSyncResult> lockerSyncNoLoad(
        QString lockerId, QString lockerLocalPath,
        std::shared_ptr<CXProgressListener> listener) = 0;
    virtual rx::Observable<CXSetPinStateResult> setPinState(QString lockerId,
                                                            QString lockerLocalPath,
                                                            QStringList nodeIds,
                                                            CXVexoPinState pinState) = 0;
    virtual rx::Observable<rx::Unit> forceRevertFiles(QString lockerId, QString lockerLocalPath,
                                                      QStringList paths) = 0;
    virtual rx::Observable<CXLockerFileInfoList> listLocalFiles(QString path,
                                                                std::int32_t depth) = 0;
    virtual rx::Observable<CXThumbnailInfoList> getThumbnails(QStringList nodeIds,
                                                              QString localLockerPath) = 0;
    // The overall error, else the first locker's error; otherwise the list.
    virtual rx::Observable<std::vector<CXLockersRemoteRes>> areLockersRemote(
        QStringList lockerIds) = 0;

    virtual rx::Observable<CXLockerFileInfoList> lockerMigrateV1(
        QString lockerId, CXSecretBytes rsaPrivKeyPem, QString localDestinationPath,
        std::optional<QString> localLockerPath) = 0;
    virtual rx::Observable<CXLockerCreateRes> lockerMigrateV2ToV3(QString lockerId,
                                                                  CXSecretBytes rsaPrivKeyPem) = 0;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CXCoreClientProtocol);
