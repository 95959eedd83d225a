#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreClientTokenRefreshDelegate.h"
#include "core/CXCoreError.h"
#include "dispatch/SerialQueue.h"

namespace cofferix {

// The core client: one instance for the run, over the process-wide interface object.
class CXCoreClient final : public CXCoreClientProtocol {
public:
    // Where a call runs: on the core queue, or on the thread that subscribes.
    enum class Scheduling { coreQueue, subscriber };
    // What an absent interface object gives: `clientNotInitialised`, or one empty value.
    enum class WhenAbsent { fail, succeed };

    // Over CXCxcoreInterface::get().
    CXCoreClient();
    // Over the given port; null stands for an absent interface object.
    explicit CXCoreClient(std::shared_ptr<CoreInterfacePort> cxcore);

    std::shared_ptr<CXCoreClientTokenRefreshDelegate> tokenRenewDelegate() const override;
    void setTokenRenewDelegate(std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegate) override;
    std::shared_ptr<CoreInterfacePort> cxcore() const override { return m_cxcore; }
    const rx::Scheduler& scheduler() const override { return m_scheduler; }

    rx::Observable<rx::Unit> createAccountSession() override;
    rx::Observable<rx::Unit> addIdentity(AddIdentityParams params) override;
    rx::Observable<rx::Unit> addB2BIdentity(AddB2BIdentityParams params) override;
    rx::Observable<rx::Unit> destroy() override;
    rx::Observable<CXLockerCreateRes> lockerCreateFromProperties(
        LockerCreateProperties properties) override;
    rx::Observable<rx::Unit> lockerDelete(QString lockerId) override;
    rx::Observable<rx::Unit> lockerRename(QString lockerId, QString newLockerName) override;
    rx::Observable<CXUserQuotas> getUserQuotas() override;
    rx::Observable<CXSyncResult> lockerSyncNoLoad(
        QString lockerId, QString lockerLocalPath,
        std::shared_ptr<CXProgressListener> listener) override;
    rx::Observable<CXSetPinStateResult> setPinState(QString lockerId, QString lockerLocalPath,
                                                    QStringList nodeIds,
                                                    CXVexoPinState pinState) override;
    rx::Observable<rx::Unit> forceRevertFiles(QString lockerId, QString lockerLocalPath,
                                              QStringList paths) override;
    rx::Observable<CXLockerFileInfoList> listLocalFiles(QString path, std::int32_t depth) override;
    rx::Observable<CXThumbnailInfoList> getThumbnails(QStringList nodeIds,
                                                      QString localLockerPath) override;
    rx::Observable<std::vector<CXLockersRemoteRes>> areLockersRemote(
        QStringList lockerIds) override;
    rx::Observable<CXLockerFileInfoList> lockerMigrateV1(
        QString lockerId, CXSecretBytes rsaPrivKeyPem, QString localDestinationPath,
        std::optional<QString> localLockerPath) override;
    rx::Observable<CXLockerCreateRes> lockerMigrateV2ToV3(QString lockerId,
                                                          CXSecretBytes rsaPrivKeyPem) override;

    // A subscribe body: makes the call on the current thread and delivers its outcome.
    template <class T>
    using Body = std::function<rx::Disposable(rx::Observer<T>)>;

    // On a token error (`tokenNotFound`, or `cxNetUnauthorized`) while `delegate` still exists:
    // one renewal, then a fresh stream of `body`, which has no handler of its own. A renewal's
    // error replaces the first one; every other error passes unchanged.
    template <class T>
    static rx::Observable<T> catchTokenExpiredAndRetry(
        rx::Observable<T> source, Body<T> body,
        std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegate) {
        return source.catchError(
            [body = std::move(body), delegate = std::move(delegate)](rx::Error error) {
                const auto renewer = delegate.lock();
                const auto coreError = rx::errorAs<CXCoreError>(error);
                if (!renewer || !coreError || !coreError->isTokenError()) {
                    return rx::Observable<T>::error(error);
                }
                return renewer->renewToken().flatMapLatest(
                    [body](const QString&) { return rx::Observable<T>::create(body); });
            });
    }

    // The one wrapper of every operation: `call` runs on the interface object and throws the
    // CXCoreError of an error record; the body holds the object weakly and the arguments by value.
    template <class T>
    rx::Observable<T> operation(std::function<T(CoreInterfacePort&)> call, WhenAbsent whenAbsent,
                                Scheduling scheduling) const {
        std::weak_ptr<CoreInterfacePort> weakCore = m_cxcore;
        Body<T> body = [weakCore, call = std::move(call), whenAbsent](rx::Observer<T> observer) {
            const auto core = weakCore.lock();
            if (!core) {
                if constexpr (std::is_same_v<T, rx::Unit>) {
                    if (whenAbsent == WhenAbsent::succeed) {
                        observer.onNext(rx::Unit{});
                        observer.onCompleted();
                        return rx::Disposable();
                    }
                }
                observer.onError(std::make_exception_ptr(CXCoreError::clientNotInitialised()));
                return rx::Disposable();
            }
            observer.onNext(call(*core));
            observer.onCompleted();
            return rx::Disposable();
        };
        auto observable =
            catchTokenExpiredAndRetry(rx::Observable<T>::create(body), body, delegateLink());
        return scheduling == Scheduling::coreQueue ? observable.subscribeOn(m_scheduler)
                                                   : observable;
    }

private:
    // Shared with the subscribe bodies, which may outlive a client in tests.
    struct DelegateSlot {
        mutable std::mutex mutex;
        std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegate;
        std::shared_ptr<CXCoreClientTokenRefreshDelegate> lock() const;
    };

    std::weak_ptr<CXCoreClientTokenRefreshDelegate> delegateLink() const;

    const std::shared_ptr<CoreInterfacePort> m_cxcore;
    dispatch::SerialQueue& m_dispatchQueue;
    const rx::SerialScheduler m_scheduler;
    const std::shared_ptr<DelegateSlot> m_delegate;
};

// The serial queue "com.cxcore.queue"; lives for the whole run.
dispatch::SerialQueue& coreDispatchQueue();

}  // namespace cofferix
