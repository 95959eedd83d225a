/*
 * Spreads a freshly unlocked secret key to whatever needs it. requestSecretKey delivers the stored
 * key or parks the request; handleKeyUnlock makes the per-user stores, saves the key, releases the
 * parked requests and starts the identity set-up in the core. When that succeeds the lockers are
 * reloaded and the user state is notified; when it fails an alert offers a retry.
 * removeCachedPrivateData takes the key and the stores away again but leaves parked requests
 * waiting, which removeUnlockRequests drops. m_mutex guards the list of requests.
 */
#include "identity/unlock/PrivateKeyValidatorService.h"

#include <QtGlobal>

#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "core/CXCoreError.h"
#include "core/identity/CXCoreIdentitySetupProtocol.h"
#include "dispatch/Queue.h"
#include "foundation/AppDependencies.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PerUserStoreFactories.h"
#include "identity/unlock/UnlockErrors.h"
#include "identity/unlock/UserLockersHandlerProtocol.h"
#include "rx/Scheduler.h"
#include "shell/DialogPresenter.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/EncryptedUserSettingsStorage.h"
#include "storage/user/UserSettingsStorageFactory.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

constexpr const char* kHandleKeyUnlock = "handleKeyUnlock(secretKey:)";
constexpr const char* kRemoveCachedPrivateData = "removeCachedPrivateData()";

}  // namespace

std::shared_ptr<PrivateKeyValidatorService> PrivateKeyValidatorService::create(
    Collaborators collaborators) {
    return std::shared_ptr<PrivateKeyValidatorService>(
        new PrivateKeyValidatorService(std::move(collaborators)));
}

// The set must not be null, and only a reference to it is kept, so it has to outlive the service.
// The same holds for a logger that is passed in.
PrivateKeyValidatorService::PrivateKeyValidatorService(Collaborators collaborators)
    : m_keychainService(std::move(collaborators.keychainService)),
      m_storage(std::move(collaborators.storage)),
      m_set(*collaborators.set),
      m_logger(collaborators.logger ? *collaborators.logger : vexo::appLogger()),
      m_dialogs(std::move(collaborators.dialogs)) {}

std::shared_ptr<PrivateKeyValidatorServiceProtocol> PrivateKeyValidatorService::shared() {
    return dependencyResolver().resolve<PrivateKeyValidatorServiceProtocol>();
}

void PrivateKeyValidatorService::requestSecretKey(dispatch::Queue& queue, Completion completion) {
    std::weak_ptr<PrivateKeyValidatorService> weak = weak_from_this();
    // Kept by address for as long as the request waits, so the caller's queue must still exist
    // when the unlock comes.
    dispatch::Queue* target = &queue;
    // Even a key that is already stored is read and delivered on the caller's queue, so the
    // completion runs there whether it had to wait or not.
    queue.async([weak, target, completion = std::move(completion)]() mutable {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The read is inside the lock: an unlock that saves the key after it hands the list over
        // after this append, and one that saved before it is seen here.
        std::unique_lock lock(self->m_mutex);
        if (const std::optional<CXSecretBytes> key = self->m_keychainService->secretKey()) {
            // Released before the completion runs: one that calls waitingRequests would otherwise
            // lock m_mutex a second time on the same thread.
            lock.unlock();
            completion(*key);
            return;
        }
        self->m_unlockRequests.push_back({target, std::move(completion)});
    });
}

std::size_t PrivateKeyValidatorService::waitingRequests() const {
    std::lock_guard lock(m_mutex);
    return m_unlockRequests.size();
}

void PrivateKeyValidatorService::handleKeyUnlock(const CXSecretBytes& secretKey) {
    const std::optional<User> user = currentUser(*m_storage, m_logger);
    if (user) {
        // The stores are made before the key is saved or handed out, so code that acts on
        // receiving the key comes after them.
        createUserStores(QString::number(user->id), secretKey);
        try {
            // The save must precede the swap below. In the other order, a request could find no
            // key, join the list just after it was emptied, and wait for another unlock. A failed
            // save is only logged, since the waiting requests and the core take the key from the
            // argument.
            m_keychainService->saveSecretKey(secretKey);
        } catch (...) {
            m_logger.error("Saving secret key to keychain failed with error: " +
                               describeError(std::current_exception()).toStdString(),
                           vexo::LogCall{.function = kHandleKeyUnlock});
        }
        std::vector<UnlockRequest> requests;
        {
            std::lock_guard lock(m_mutex);
            // The swap empties the list in one step, so each request is answered once and the lock
            // is not held while tasks are posted. Three waiting requests become three tasks, each
            // on its own queue with its own copy of the key.
            requests.swap(m_unlockRequests);
        }
        for (UnlockRequest& request : requests) {
            request.queue->async(
                [closure = std::move(request.closure), key = secretKey] { closure(key); });
        }
    } else {
        m_logger.error("No stored user at unlock: the secret key is not stored",
                       vexo::LogCall{.function = kHandleKeyUnlock});
    }
    setUpCoreIdentity(secretKey);
}

// Fills only the slots that are empty: a second unlock without a removal in between keeps the
// existing stores and whatever they hold. A factory that is not registered leaves its slot as it
// was.
void PrivateKeyValidatorService::createUserStores(const QString& userId,
                                                  const CXSecretBytes& secretKey) {
    if (const auto factory = m_set.resolve<EncryptedUserSettingsStorageFactory>()) {
        m_storage->updateUserSettings([&](std::shared_ptr<EncryptedUserSettingsStorage>& store) {
            if (!store) {
                store = factory->makeUserSettings(userId, secretKey);
            }
        });
    }
    if (const auto factory = m_set.resolve<LockerSyncMetadataStorageFactory>()) {
        m_storage->updateSyncMetadataStorage(
            [&](std::shared_ptr<LockerSyncMetadataStorage>& store) {
                if (!store) {
                    store = factory->makeSyncMetadataStorage(userId, secretKey);
                }
            });
    }
    if (const auto factory = m_set.resolve<CloudFilesListHandlerFactory>()) {
        m_storage->updateCloudFilesListHandler([&](std::shared_ptr<CloudFilesListHandler>& store) {
            if (!store) {
                store = factory->makeCloudFilesListHandler(userId, secretKey);
            }
        });
    }
}

void PrivateKeyValidatorService::setUpCoreIdentity(const CXSecretBytes& secretKey) {
    // Without this service in the set the unlock ends here, with no reload of the lockers and no
    // notification.
    const auto coreIdentity = m_set.resolve<CXCoreIdentitySetupProtocol>();
    if (!coreIdentity) {
        return;
    }
    // Held only until the set-up ends, as is the subscription.
    auto held = std::make_shared<std::optional<CXSecretBytes>>(secretKey);
    // The service owns the subscription through m_setUps, so handlers that held the service
    // strongly would form a cycle for as long as the set-up runs.
    std::weak_ptr<PrivateKeyValidatorService> weak = weak_from_this();
    m_setUps.subscribe(
        coreIdentity->setupIdentities(**held).observeOn(rx::MainScheduler()),
        [weak, held](const rx::Unit&) {
            const auto self = weak.lock();
            // An empty holder means the set-up has already been handled, so a further value does
            // not reload the lockers again.
            if (!self || !held->has_value()) {
                return;
            }
            const CXSecretBytes key = std::move(**held);
            held->reset();
            // Read again because the user may have gone while the core was working, and because
            // handleKeyUnlock starts the set-up even when no user is stored.
            const std::optional<User> user = currentUser(*self->m_storage, self->m_logger);
            if (!user) {
                return;
            }
            // The reload is requested before the notification, so those who react to the unlock
            // action come after it.
            if (const auto lockers = self->m_set.resolve<UserLockersHandlerProtocol>()) {
                lockers->reload(QString::number(user->id), key);
            }
            if (const auto state = self->m_set.resolve<UserState>()) {
                state->notifyUnlockLockerAction();
            }
        },
        // Without the identities the core opens no locker: the failure is shown, not dropped.
        [weak, held](rx::Error error) {
            held->reset();
            if (const auto self = weak.lock()) {
                self->setUpFailed(error);
            }
        },
        [held] { held->reset(); });
}

// The reason is logged first, so it is kept even when there is no dialog presenter and the alert
// is skipped.
void PrivateKeyValidatorService::setUpFailed(const rx::Error& error) {
    m_logger.error("Setting up the identities in the core failed with error: " +
                       describeError(error).toStdString(),
                   vexo::LogCall{.function = kHandleKeyUnlock});
    if (!m_dialogs) {
        return;
    }
    uikit::AlertInformationDataProviding alert;
    alert.title = uikit::localizedString(QStringLiteral("identity_setup_failed_alert_title"));
    alert.subtitle = userErrorText(error);
    alert.firstButtonTitle =
        uikit::localizedString(QStringLiteral("identity_setup_failed_alert_retry_button_title"));
    alert.secondButtonTitle =
        uikit::localizedString(QStringLiteral("identity_setup_failed_alert_close_button_title"));
    // The alert can stay open longer than the service lives; a button pressed after that does
    // nothing. Any button but the first leaves the identities as they are.
    std::weak_ptr<PrivateKeyValidatorService> weak = weak_from_this();
    m_dialogs->showAlert(alert, [weak](DialogPresenter::AlertButton button) {
        const auto self = weak.lock();
        if (self && button == DialogPresenter::AlertButton::first) {
            self->retrySetUp();
        }
    });
}

// The key is read from the key store instead of being captured by the alert, so no copy of it
// waits in the closure while the alert is open. Only the core set-up is repeated, not the stores
// or the requests; if it fails again, setUpFailed shows a new alert.
void PrivateKeyValidatorService::retrySetUp() {
    // The key store holds the key exactly while the user is unlocked; locked meanwhile, the next
    // unlock sets the identities up.
    const std::optional<CXSecretBytes> key = m_keychainService->secretKey();
    if (!key) {
        m_logger.error("No secret key to set up the identities in the core with: not retried",
                       vexo::LogCall{.function = kHandleKeyUnlock});
        return;
    }
    setUpCoreIdentity(*key);
}

void PrivateKeyValidatorService::removeCachedPrivateData() {
    // A failed deletion is logged and does not stop the rest: the stores are still dropped and the
    // lockers forgotten.
    try {
        m_keychainService->removeSecretKey();
    } catch (...) {
        m_logger.error("Deleting secret key from keychain failed with error: " +
                           describeError(std::current_exception()).toStdString(),
                       vexo::LogCall{.function = kRemoveCachedPrivateData});
    }
    // The emptied slots are what makes createUserStores build new stores at the next unlock, with
    // the id and key of that moment.
    m_storage->setUserSettings(nullptr);
    m_storage->setSyncMetadataStorage(nullptr);
    m_storage->setCloudFilesListHandler(nullptr);
    if (const auto lockers = m_set.resolve<UserLockersHandlerProtocol>()) {
        lockers->forgetLockers(true);
    }
}

// The closures are destroyed without being called, so their callers get no answer. A request whose
// task has not yet run on its queue is not in the list and is still parked or answered later.
void PrivateKeyValidatorService::removeUnlockRequests() {
    std::lock_guard lock(m_mutex);
    m_unlockRequests.clear();
}

void registerPrivateKeyValidatorService(DependencySet& set,
                                        std::shared_ptr<PersistentStorage> storage) {
    // The key store is required, and qFatal ends the process without it. The dialog presenter is
    // optional, but it is looked up once, here, so it has to be registered earlier for the alerts
    // to appear.
    auto keychain = set.resolve<KeychainServiceProtocol>();
    if (!keychain) {
        qFatal("The private-key validator needs the key store registered before it");
    }
    const auto validator =
        PrivateKeyValidatorService::create({std::move(keychain), std::move(storage), &set,
                                            &vexo::appLogger(), set.resolve<DialogPresenter>()});
    // One instance is stored under both names, so whichever name a caller resolves, it reaches the
    // same list of requests. With two instances, an unlock handled by one would leave the other's
    // requests waiting.
    set.store<PrivateKeyValidatorServiceProtocol>(validator);
    set.store<SecretKeyGate>(validator);
}

}  // namespace cofferix
