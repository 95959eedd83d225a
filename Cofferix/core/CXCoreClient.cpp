#include "core/CXCoreClient.h"

#include "api/ApiBaseURLs.h"
#include "core/CXCxcoreInterfaceAdapter.h"

namespace cofferix {

namespace {

using rx::Unit;
using WhenAbsent = CXCoreClient::WhenAbsent;
using Scheduling = CXCoreClient::Scheduling;

void throwIfError(const std::optional<CXErrorInfo>& record) {
    if (record) {
        throw CXCoreError::fromErrorInfo(*record);
    }
}

// The record itself, unless it carries an error.
template <class Record>
Record unlessFailed(Record record) {
    throwIfError(record.error);
    return record;
}

std::string text(const QString& value) {
    return value.toStdString();
}

std::vector<std::string> texts(const QStringList& values) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(values.size()));
    for (const auto& value : values) {
        out.push_back(value.toStdString());
    }
    return out;
}

}  // namespace

dispatch::SerialQueue& coreDispatchQueue() {
    static auto* const queue = new dispatch::SerialQueue("com.cxcore.queue");
    return *queue;
}

std::shared_ptr<CXCoreClientTokenRefreshDelegate> CXCoreClient::DelegateSlot::lock() const {
    std::lock_guard guard(mutex);
    return delegate.lock();
}

CXCoreClient::CXCoreClient() : CXCoreClient(CXCxcoreInterfaceAdapter::make()) {}

CXCoreClient::CXCoreClient(std::shared_ptr<CoreInterfacePort> cxcore)
    : m_cxcore(std::move(cxcore)),
      m_dispatchQueue(coreDispatchQueue()),
      m_scheduler(m_dispatchQueue),
      m_delegate(std::make_shared<DelegateSlot>()) {}

std::shared_ptr<CXCoreClientTokenRefreshDelegate> CXCoreClient::tokenRenewDelegate() const {
    return m_delegate->lock();
}

void CXCoreClient::setTokenRenewDelegate(std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegate) {
    std::lock_guard guard(m_delegate->mutex);
    m_delegate->delegate = std::move(delegate);
}

std::weak_ptr<CXCoreClientTokenRefreshDelegate> CXCoreClient::delegateLink() const {
    std::lock_guard guard(m_delegate->mutex);
    return m_delegate->delegate;
}

rx::Observable<Unit> CXCoreClient::createAccountSession() {
    const std::shared_ptr<const DelegateSlot> slot = m_delegate;
    return operation<Unit>(
        [slot](CoreInterfacePort& core) {
            const auto delegate = slot->lock();
            const auto token = delegate ? delegate->currentToken() : std::nullopt;
            if (!token || token->isEmpty()) {
                throw CXCoreError::tokenNotFound();
            }
            // The CAs the application's own client trusts, so both reach the same services.
            const QString& caBundle = caBundlePath();
            throwIfError(core.createAccountSessionUrls(
                text(*token), text(cloudStorageBaseURL()), text(vaultsApiURL()),
                caBundle.isEmpty() ? std::nullopt : std::optional(text(caBundle))));
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<Unit> CXCoreClient::addIdentity(AddIdentityParams params) {
    // One copy of the key for every subscription, never copied again.
    auto shared = std::make_shared<const AddIdentityParams>(std::move(params));
    return operation<Unit>(
        [shared](CoreInterfacePort& core) {
            throwIfError(core.addIdentity(text(shared->userUuid), text(shared->identityKeyId),
                                          shared->publicKey, shared->privateKey));
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<Unit> CXCoreClient::addB2BIdentity(AddB2BIdentityParams params) {
    auto data = std::make_shared<const CXB2bData>(
        text(params.organizationKeyId), std::move(params.organizationPublicKey),
        std::move(params.organizationSecretPublicKey), text(params.rootFolderId),
        std::move(params.rootFolderPublicKey), std::move(params.rootFolderPrivateKey),
        std::move(params.rootFolderSecretPublicKey), std::move(params.rootFolderSecretPrivateKey));
    return operation<Unit>(
        [data](CoreInterfacePort& core) {
            throwIfError(core.addB2BIdentity(*data));
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<Unit> CXCoreClient::destroy() {
    return operation<Unit>(
        [](CoreInterfacePort& core) {
            throwIfError(core.destroy());
            return Unit{};
        },
        WhenAbsent::succeed, Scheduling::coreQueue);
}

rx::Observable<CXLockerCreateRes> CXCoreClient::lockerCreateFromProperties(
    LockerCreateProperties request) {
    auto properties = std::make_shared<const CXLockerProperties>(
        text(request.name), text(request.itemId), 3, request.isRemote, false,
        std::move(request.encryptionSecretKey), std::move(request.signingSecretKey),
        std::move(request.volumeKey), 1);
    return operation<CXLockerCreateRes>(
        [properties](CoreInterfacePort& core) {
            return unlessFailed(core.lockerCreateFromProperties(*properties));
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

// A delete or rename that never reached the core is no success: the caller would remove or
// rename the local folder of a locker the cloud still holds.
rx::Observable<Unit> CXCoreClient::lockerDelete(QString lockerId) {
    return operation<Unit>(
        [id = text(lockerId)](CoreInterfacePort& core) {
            throwIfError(core.lockerDelete(id));
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<Unit> CXCoreClient::lockerRename(QString lockerId, QString newLockerName) {
    return operation<Unit>(
        [id = text(lockerId), name = text(newLockerName)](CoreInterfacePort& core) {
            throwIfError(core.lockerRename(id, name));
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<CXUserQuotas> CXCoreClient::getUserQuotas() {
    return operation<CXUserQuotas>(
        [](CoreInterfacePort& core) { return unlessFailed(core.getUserQuotas()); },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<CXSyncResult> CXCoreClient::lockerSyncNoLoad(
    QString lockerId, QString lockerLocalPath, std::shared_ptr<CXProgressListener> listener) {
    // The sync's own failure stays in the record: a value, never repeated.
    return operation<CXSyncResult>(
        [id = text(lockerId), path = text(lockerLocalPath), listener](CoreInterfacePort& core) {
            return core.lockerSyncNoLoad(id, path, listener);
        },
        WhenAbsent::fail, Scheduling::subscriber);
}

rx::Observable<CXSetPinStateResult> CXCoreClient::setPinState(QString lockerId,
                                                              QString lockerLocalPath,
                                                              QStringList nodeIds,
                                                              CXVexoPinState pinState) {
    return operation<CXSetPinStateResult>(
        [id = text(lockerId), path = text(lockerLocalPath), nodes = texts(nodeIds),
         pinState](CoreInterfacePort& core) {
            return unlessFailed(core.setPinState(id, path, nodes, pinState));
        },
        WhenAbsent::fail, Scheduling::subscriber);
}

rx::Observable<Unit> CXCoreClient::forceRevertFiles(QString lockerId, QString lockerLocalPath,
                                                    QStringList paths) {
    return operation<Unit>(
        [id = text(lockerId), path = text(lockerLocalPath),
         files = texts(paths)](CoreInterfacePort& core) {
            throwIfError(core.forceRevertFiles(id, path, files).error);
            return Unit{};
        },
        WhenAbsent::fail, Scheduling::subscriber);
}

rx::Observable<CXLockerFileInfoList> CXCoreClient::listLocalFiles(QString path,
                                                                  std::int32_t depth) {
    return operation<CXLockerFileInfoList>(
        [folder = text(path), depth](CoreInterfacePort& core) {
            return unlessFailed(core.listLocalFiles(folder, depth));
        },
        WhenAbsent::fail, Scheduling::subscriber);
}

rx::Observable<CXThumbnailInfoList> CXCoreClient::getThumbnails(QStringList nodeIds,
                                                                QString localLockerPath) {
    return operation<CXThumbnailInfoList>(
        [nodes = texts(nodeIds), path = text(localLockerPath)](CoreInterfacePort& core) {
            return unlessFailed(core.getThumbnails(nodes, path));
        },
        WhenAbsent::fail, Scheduling::subscriber);
}

rx::Observable<std::vector<CXLockersRemoteRes>> CXCoreClient::areLockersRemote(
    QStringList lockerIds) {
    return operation<std::vector<CXLockersRemoteRes>>(
        [ids = texts(lockerIds)](CoreInterfacePort& core) {
            auto result = core.areLockersRemote(ids);
            throwIfError(result.error);
            for (const auto& locker : result.lockers) {
                throwIfError(locker.error);
            }
            return std::move(result.lockers);
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<CXLockerFileInfoList> CXCoreClient::lockerMigrateV1(
    QString lockerId, CXSecretBytes rsaPrivKeyPem, QString localDestinationPath,
    std::optional<QString> localLockerPath) {
    auto key = std::make_shared<const CXSecretBytes>(std::move(rsaPrivKeyPem));
    std::optional<std::string> localPath;
    if (localLockerPath) {
        localPath = text(*localLockerPath);
    }
    return operation<CXLockerFileInfoList>(
        [id = text(lockerId), key, destination = text(localDestinationPath),
         localPath](CoreInterfacePort& core) {
            return unlessFailed(core.lockerMigrateV1(id, *key, destination, localPath));
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

rx::Observable<CXLockerCreateRes> CXCoreClient::lockerMigrateV2ToV3(QString lockerId,
                                                                    CXSecretBytes rsaPrivKeyPem) {
    auto key = std::make_shared<const CXSecretBytes>(std::move(rsaPrivKeyPem));
    return operation<CXLockerCreateRes>(
        [id = text(lockerId), key](CoreInterfacePort& core) {
            return unlessFailed(core.lockerMigrateV2ToV3(id, *key));
        },
        WhenAbsent::fail, Scheduling::coreQueue);
}

}  // namespace cofferix
