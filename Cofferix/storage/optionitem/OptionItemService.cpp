/*
 * Keeps an encrypted option item on the server in step with the settings list held on the device.
 * A changed setting is queued in m_pending, and a task on the writer queue obtains the secret key,
 * looks up the item if it is not known, and sends the whole list as an update or a new item. After
 * a successful write the item is read back, and only then may the next write start. A fetched item
 * enters the settings store only after its signatures verify and it decrypts. Callers can also
 * fetch, load or update the item directly, outside that sequence.
 */
#include "storage/optionitem/OptionItemService.h"

#include <QUuid>
#include <QtGlobal>
#include <exception>
#include <utility>

#include "VexoLogger/Logger.h"
#include "api/RecordNames.h"
#include "api/ResponseDecoding.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/components/ComponentStreams.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/records/CofferixItems.h"
#include "api/records/DecodingError.h"
#include "common/CommonError.h"
#include "common/ErrorText.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Queue.h"
#include "dispatch/SerialQueue.h"
#include "foundation/DependencySet.h"
#include "storage/accountsettings/SettingsStorageRepository.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {
namespace {

rx::Error errorOf(const CommonError& error) {
    return std::make_exception_ptr(error);
}

// Rethrows the error because an exception_ptr gives no other way to see its type. The error must
// not be null, since rethrowing a null pointer is undefined, so call this only after a failure.
bool isCase(const rx::Error& error, CommonError::Case kind) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.kind() == kind;
    } catch (...) {
        return false;
    }
}

// True for a CommonError that carries HTTP status 409, Conflict; update then retries once. The
// error must not be null here either.
bool isStale(const rx::Error& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.responseStatus() == 409;
    } catch (...) {
        return false;
    }
}

// The one writer of the process; never destroyed, so no task can outlive it.
dispatch::SerialQueue& writer() {
    static auto* queue = new dispatch::SerialQueue("option-writer");
    return *queue;
}

std::string newItemId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

}  // namespace

OptionItemService::OptionItemService(
    std::shared_ptr<SecretKeyGate> privateKeyValidatorService,
    std::shared_ptr<APIServiceProtocol> apiService,
    std::shared_ptr<PersistentStorage> persistentStorage,
    std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService,
    std::shared_ptr<const ItemDecryptionHandler> decryptionHandler,
    std::shared_ptr<OptionUpdateServiceProtocol> updateService, vexo::Logger& logger,
    IdentityItemFactory itemFactory, CryptoToolbox toolbox)
    : m_privateKeyValidatorService(std::move(privateKeyValidatorService)),
      m_apiService(std::move(apiService)),
      m_persistentStorage(std::move(persistentStorage)),
      m_settingsStorageService(std::move(settingsStorageService)),
      m_decryptionHandler(std::move(decryptionHandler)),
      m_updateService(std::move(updateService)),
      m_logger(logger),
      m_itemFactory(std::move(itemFactory)),
      m_toolbox(std::move(toolbox)) {}

// Collects what encryption needs and throws for the first thing missing: the identity keys, a
// public key that is valid Base64, or the organization key of an organization user. Callers may
// therefore dereference organizationKey once organizationUser is true.
OptionItemService::Identity OptionItemService::identityGate() const {
    auto user = currentUser(*m_persistentStorage, m_logger);
    if (!user || !user->identity || !user->identity->keys) {
        throw CommonError::identityAndIdentityKeysNotFound();
    }
    auto publicKey =
        m_toolbox.decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    if (!publicKey) {
        throw CommonError::convertToBinFailed();
    }
    if (user->organizationUser && !user->organizationKey) {
        throw CommonError::organizationKeyNotFound();
    }
    return {std::move(*user), std::move(*publicKey)};
}

// Builds the item from the whole settings list, with the organization key as a further input for
// an organization user. Errors inside the try block are logged and passed on unchanged; create
// turns them into a failed write.
api::LockerItem OptionItemService::encryptedOptionItem(
    const std::string& itemId, const api::StorageValues& settings,
    const CXSecretBytes& identitySecretKey) const {
    {
        const auto user = currentUser(*m_persistentStorage, m_logger);
        if (!user || !user->identity || !user->identity->keys) {
            throw CommonError::identityAndIdentityKeysNotFound();
        }
    }
    try {
        const Identity identity = identityGate();
        const std::string& keyId = identity.user.identity->keys->identityKeyId;
        if (identity.user.organizationUser) {
            return m_itemFactory.makeOptionItem(itemId, settings, keyId, identity.publicKey,
                                                identitySecretKey, *identity.user.organizationKey);
        }
        return m_itemFactory.createItem(settings, "option", itemId, keyId, identity.publicKey,
                                        identitySecretKey);
    } catch (const std::exception& error) {
        m_logger.error(std::string("Error to create encrypted option item: ") + error.what());
        throw;
    }
}

// Returns the reason for a refusal, or nullopt when both signatures verify. The two cover the same
// text with different keys: the value signature is checked with the item's own public key, which
// arrives with the item, and the editor signature with the identity key, which ties the item to
// this identity.
std::optional<std::string> OptionItemService::failedSignatureCheck(
    const api::LockerItem& item, std::span<const std::uint8_t> identityKey) const {
    // Signed over the standard Base64 text of the encrypted value, whatever alphabet it came in.
    const auto value = m_toolbox.decodeBase64(item.value, CXBase64Variant::standard);
    const auto itemKey = m_toolbox.decodeBase64(item.publicKey, CXBase64Variant::standard);
    if (!value || !itemKey) {
        return "the value or the item key is not Base64";
    }
    const std::string signedText = m_toolbox.encodeBase64(*value);
    const auto valueSignature =
        m_toolbox.decodeBase64(item.valueSignature, CXBase64Variant::standard);
    if (!valueSignature ||
        !m_toolbox.verifyBase64Signature(signedText, *valueSignature, *itemKey)) {
        return "the value signature does not verify with the item key";
    }
    const auto editorSignature =
        m_toolbox.decodeBase64(item.editorSignature, CXBase64Variant::standard);
    if (!editorSignature ||
        !m_toolbox.verifyBase64Signature(signedText, *editorSignature, identityKey)) {
        return "the editor signature does not verify with the identity key";
    }
    return std::nullopt;
}

// Checks the signatures before decrypting, so that no unverified value reaches the decryption
// handler. The failures handled here log their own reasons but throw the same
// failedToDecryptOptionItem, so callers have one case to deal with.
api::StorageValues OptionItemService::checkedStorageValues(
    const api::LockerItem& item, const CXSecretBytes& identitySecretKey) const {
    const auto user = currentUser(*m_persistentStorage, m_logger);
    std::optional<std::vector<std::uint8_t>> identityKey;
    if (user && user->identity && user->identity->keys) {
        identityKey =
            m_toolbox.decodeBase64(user->identity->keys->publicKey, CXBase64Variant::standard);
    }
    // Also reached when the stored public key is not Base64, because identityKey is then empty.
    if (!identityKey) {
        m_logger.error("Option item check failed: no identity public key");
        throw CommonError::failedToDecryptOptionItem();
    }
    if (const auto failed = failedSignatureCheck(item, *identityKey)) {
        m_logger.error("Option item check failed: " + *failed);
        throw CommonError::failedToDecryptOptionItem();
    }
    try {
        return m_decryptionHandler->decryptStorageValues(item, identitySecretKey);
    } catch (const std::exception& error) {
        m_logger.error(std::string("Failed to decrypt option item: ") + error.what());
        throw CommonError::failedToDecryptOptionItem();
    }
}

// Puts a fetched item and its values into the settings store together. The check comes first and
// throws, so a refused item leaves the store as it was.
void OptionItemService::installOptionItem(const api::LockerItem& item,
                                          const CXSecretBytes& identitySecretKey) {
    api::StorageValues values = checkedStorageValues(item, identitySecretKey);
    // Changes whose write is still to come stay on top of what the server had.
    for (const auto& change : pendingChanges()) {
        // Applied in the order they were made, so that the latest change of a key is the one that
        // stays.
        putValue(values, change.key, change.value);
    }
    m_settingsStorageService->replaceContent(std::move(values), item);
}

api::StorageValues OptionItemService::pendingChanges() const {
    std::lock_guard lock(m_pendingMutex);
    return m_pending;
}

// Only queues the change and posts a task, so the thread that changed the setting does not wait
// for the network. While userStartedMigrationFlow has a stored value, the change is not queued and
// no write starts.
void OptionItemService::storageValueDidChange(const std::string& key, const std::string& value) {
    if (m_persistentStorage->hasStoredValue(StoredKey::userStartedMigrationFlow)) {
        return;
    }
    {
        std::lock_guard lock(m_pendingMutex);
        m_pending.push_back({key, value});
    }
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    writer().async([weak] {
        if (const auto self = weak.lock()) {
            self->startWrite();
        }
    });
}

// Starts a write if none is running and changes wait. m_writing has no lock of its own, so the
// steps that read or set it belong on the writer queue.
void OptionItemService::startWrite() {
    if (m_writing || pendingChanges().empty()) {
        return;  // a running write picks the changes up when it ends
    }
    // Set before the key is requested: changes that arrive during the wait find it true and join
    // this write, since update counts them only when it sends.
    m_writing = true;
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    m_privateKeyValidatorService->requestSecretKey(dispatch::main(),
                                                   [weak](const CXSecretBytes& secretKey) {
                                                       writer().async([weak, secretKey] {
                                                           if (const auto self = weak.lock()) {
                                                               self->write(secretKey, 0);
                                                           }
                                                       });
                                                   });
}

// attempt is 0 for a first try and 1 for the retry after a conflict. While the service lives, each
// path from here must end in finishWrite, or m_writing stays true and no later write starts.
void OptionItemService::write(const CXSecretBytes& secretKey, int attempt) {
    if (const auto item = m_settingsStorageService->optionItem()) {
        update(*item, secretKey, attempt);
        return;
    }
    // Not known yet: look it up first, so that an account never gets a second one.
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    getOptionItem(writer(),
                  [weak, secretKey, attempt](std::optional<api::LockerItem> item, rx::Error error) {
                      const auto self = weak.lock();
                      if (!self) {
                          return;
                      }
                      if (!item) {
                          // A fetch that finds no item reports this case. A missing identity, for
                          // one, has another case and ends the write without creating anything.
                          if (isCase(error, CommonError::Case::failedToDecodeOptionItem)) {
                              self->create(secretKey);
                          } else {
                              self->finishWrite(false);
                          }
                          return;
                      }
                      try {
                          // Installed before the update, so that the list sent holds the server's
                          // values with the pending changes on top, not the local list alone.
                          self->installOptionItem(*item, secretKey);
                      } catch (const CommonError&) {
                          self->finishWrite(false);
                          return;
                      }
                      self->update(*item, secretKey, attempt);
                  });
}

// Sends the whole list, not the single changes. A success goes to written, a first conflict to
// reload and one more write; another failure ends the write and leaves the changes pending.
void OptionItemService::update(const api::LockerItem& item, const CXSecretBytes& secretKey,
                               int attempt) {
    // Counted before the list is copied. A change that arrives between the two lines is then in
    // the list but not in the count, so it stays pending and is sent again; the other order could
    // drop a change that was never sent.
    const std::size_t sent = pendingChanges().size();
    const api::StorageValues list = m_settingsStorageService->storageValues();
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    auto completion = [weak, secretKey, attempt, sent](rx::Error error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!error) {
            self->m_logger.info("Successfully updated option item");
            self->written(sent, secretKey);
            return;
        }
        // Only attempt 0 may retry, so a second conflict ends the write instead of looping.
        if (isStale(error) && attempt == 0) {
            // Another writer changed the item: take its list, put ours on top, once more.
            self->reload(secretKey, [weak, secretKey] {
                if (const auto again = weak.lock()) {
                    again->write(secretKey, 1);
                }
            });
            return;
        }
        self->m_logger.error("Failed to update option item: " + errorText(error));
        self->finishWrite(false);
    };
    sendUpdate(item, list, secretKey, std::move(completion));
}

// Chooses the overload by whether the user belongs to an organization. A CommonError thrown before
// the request, such as one from identityGate, goes to the same completion, which then runs before
// this method returns.
void OptionItemService::sendUpdate(const api::LockerItem& item, const api::StorageValues& list,
                                   const CXSecretBytes& secretKey,
                                   ItemUpdateCompletion completion) {
    try {
        const Identity identity = identityGate();
        if (identity.user.organizationUser) {
            m_updateService->updateOptionItem(item, list, identity.publicKey, secretKey,
                                              *identity.user.organizationKey, &writer(),
                                              completion);
        } else {
            m_updateService->updateOptionItem(item, list, identity.publicKey, secretKey, &writer(),
                                              completion);
        }
    } catch (const CommonError& error) {
        completion(errorOf(error));
    }
}

// Each subscription makes its own fetch, and the observable holds only a weak pointer to the
// service. A found item is delivered once, followed by completion.
rx::Observable<api::LockerItem> OptionItemService::getOptionItem() {
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    return rx::Observable<api::LockerItem>::create([weak](rx::Observer<api::LockerItem> observer) {
        const auto self = weak.lock();
        if (!self) {
            return rx::Disposable();
        }
        // The callback captures the logger and not the service, so it can log after the service is
        // gone; the logger must outlive the request.
        vexo::Logger* logger = &self->m_logger;
        return self->fetchOptionItem(
            writer(), [observer, logger](std::optional<api::LockerItem> item, rx::Error error) {
                if (item) {
                    observer.onNext(*item);
                    observer.onCompleted();
                    return;
                }
                logger->error("Failed to get identity option item, error - " + errorText(error));
                observer.onError(error);
            });
    });
}

// On subscription, obtains the secret key and sends the given list as an update of oldOptionItem.
// It works outside the pending queue: it neither sets m_writing nor clears changes, and it does
// not retry a conflict.
rx::Observable<rx::Unit> OptionItemService::updateOptionItem(const api::StorageValues& with,
                                                             const api::LockerItem& oldOptionItem) {
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    return rx::Observable<rx::Unit>::create([weak, with,
                                             oldOptionItem](rx::Observer<rx::Unit> observer) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_privateKeyValidatorService->requestSecretKey(
            dispatch::main(), [weak, with, oldOptionItem, observer](const CXSecretBytes& key) {
                const auto service = weak.lock();
                if (!service) {
                    return;
                }
                vexo::Logger* logger = &service->m_logger;
                service->sendUpdate(oldOptionItem, with, key, [observer, logger](rx::Error error) {
                    if (!error) {
                        observer.onNext(rx::Unit{});
                        observer.onCompleted();
                        return;
                    }
                    logger->error("Failed to get identity option item, error - " +
                                  errorText(error));
                    observer.onError(error);
                });
            });
    });
}

// Creates an option item under a new id from the whole list. Encryption comes before the request,
// and a failure there ends the write with the changes still pending.
void OptionItemService::create(const CXSecretBytes& secretKey) {
    // Counted before the list is read, for the same reason as in update.
    const std::size_t sent = pendingChanges().size();
    api::LockerItem item;
    try {
        item =
            encryptedOptionItem(newItemId(), m_settingsStorageService->storageValues(), secretKey);
    } catch (const std::exception&) {
        finishWrite(false);
        return;
    }
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    requestBody(
        m_apiService, [item] { return APIRequestIdentityItems::initCreating({item}); }, &writer())
        .subscribe(
            [weak, secretKey, sent](const QByteArray&) {
                if (const auto self = weak.lock()) {
                    self->written(sent, secretKey);
                }
            },
            [weak](rx::Error error) {
                if (const auto self = weak.lock()) {
                    self->m_logger.error("Failed to create option item on API: " +
                                         errorText(error));
                    self->finishWrite(false);
                }
            });
}

// Drops the changes that the sent list contained. New ones are appended at the end, so those sent
// are the first ones: with 2 sent and a third made meanwhile, 1 remains, and finishWrite(true)
// starts a write for it.
void OptionItemService::written(std::size_t sent, const CXSecretBytes& secretKey) {
    {
        std::lock_guard lock(m_pendingMutex);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   sent, m_pending.size())));
    }
    // The next write starts only once the reload has set the item.
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    reload(secretKey, [weak] {
        if (const auto self = weak.lock()) {
            self->finishWrite(true);
        }
    });
}

// Fetches the item and installs it, then runs then whether that worked or not. A caller that still
// has to clear m_writing is therefore not held up by a failed fetch or a refused item; the store
// keeps its former content in those cases.
void OptionItemService::reload(const CXSecretBytes& secretKey, Then then) {
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    getOptionItem(writer(),
                  [weak, secretKey, then](std::optional<api::LockerItem> item, rx::Error) {
                      const auto self = weak.lock();
                      if (!self) {
                          return;
                      }
                      if (item) {
                          try {
                              self->installOptionItem(*item, secretKey);
                          } catch (const CommonError&) {
                          }
                      }
                      then();
                  });
}

// Only success goes straight on to the next write. Restarting after a failure would repeat at
// once, over and over, while the server cannot be reached.
void OptionItemService::finishWrite(bool succeeded) {
    m_writing = false;
    // After a failure the changes wait for the next one, which sends the whole list again.
    if (succeeded) {
        startWrite();
    }
}

void OptionItemService::getOptionItem(dispatch::Queue& queue, FetchCompletion completion) {
    fetchOptionItem(queue, std::move(completion));
}

// Asks the API for the identity's option item. completion gets either an item with a null error,
// or nullopt with an error, so callers can test the item alone.
rx::Disposable OptionItemService::fetchOptionItem(dispatch::Queue& queue,
                                                  FetchCompletion completion) {
    const auto user = currentUser(*m_persistentStorage, m_logger);
    if (!user || !user->identity) {
        // Runs completion before returning, on the caller's thread and not through queue.
        completion(std::nullopt, errorOf(CommonError::identityIdNotFound()));
        return rx::Disposable();
    }
    const std::string identityId = user->identity->id;
    vexo::Logger* logger = &m_logger;
    return requestBody(
               m_apiService,
               [identityId] { return APIRequestIdentityItems::initOption(identityId); }, &queue)
        .subscribe(
            [completion, logger](const QByteArray& body) {
                const auto items = decode<api::CofferixItems>(body, true, *logger);
                if (!items || items->items.empty()) {
                    logger->error("Failed to parse identity option item from JSON");
                    completion(std::nullopt, errorOf(CommonError::failedToDecodeOptionItem()));
                    return;
                }
                logger->info("Identity option item successfully fetched, count - " +
                             std::to_string(items->items.size()));
                // The first item is used if the answer lists several; the check above ensures that
                // there is one.
                completion(items->items.front(), nullptr);
            },
            [completion, logger](rx::Error error) {
                logger->error("Failed to get identity option item, error - " + errorText(error));
                completion(std::nullopt, error);
            });
}

// Fetches the item, asks for the secret key and installs the item. completion gets null only after
// the store has been filled; on a failed fetch or a refused item it gets the error of that step.
void OptionItemService::loadOptionItem(dispatch::Queue& queue, LoadCompletion completion) {
    std::weak_ptr<OptionItemService> weak = weak_from_this();
    dispatch::Queue* onQueue = &queue;
    getOptionItem(
        queue, [weak, onQueue, completion](std::optional<api::LockerItem> item, rx::Error error) {
            const auto self = weak.lock();
            if (!item) {
                if (self) {
                    self->m_logger.error("Failed to get identity option item, error - " +
                                         errorText(error));
                }
                completion(error);
                return;
            }
            if (!self) {
                return;
            }
            self->m_privateKeyValidatorService->requestSecretKey(
                *onQueue, [weak, item = std::move(*item), completion](const CXSecretBytes& key) {
                    const auto service = weak.lock();
                    if (!service) {
                        completion(errorOf(CommonError::failedToDecryptOptionItem()));
                        return;
                    }
                    try {
                        service->installOptionItem(item, key);
                    } catch (const CommonError& failure) {
                        completion(errorOf(failure));
                        return;
                    }
                    completion(nullptr);
                });
        });
}

// Ends the program through qFatal when something is missing, so the order of registration matters.
// The service must be owned by a shared_ptr, because its methods call weak_from_this, which would
// otherwise give empty pointers and make the callbacks do nothing.
void registerOptionItemService(DependencySet& set, std::shared_ptr<SecretKeyGate> gate) {
    auto api = set.resolve<APIServiceProtocol>();
    auto folderItems = set.resolve<FolderItemsStorageProtocol>();
    if (!api || !folderItems || !gate) {
        qFatal(
            "The option item service needs the API client, the folder items store and the "
            "secret-key gate registered before it");
    }
    const auto& storage = PersistentStorage::shared();
    vexo::Logger& logger = vexo::appLogger();
    // The handler reads the store and the cache, which the set keeps for the whole run.
    auto service = std::make_shared<OptionItemService>(
        std::move(gate), api, storage, SettingsStorageRepository::shared(),
        std::make_shared<const ItemDecryptionHandler>(*storage, *folderItems, logger),
        std::make_shared<ItemUpdateService>(api, logger), logger);
    // Both registrations hold the same instance, so whoever resolves either type shares one
    // pending list and one m_writing.
    set.store<OptionItemService>(service);
    set.store<OptionItemMigrationManaging>(service);
}

}  // namespace cofferix
