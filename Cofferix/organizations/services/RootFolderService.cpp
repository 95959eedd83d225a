/*
 * Makes sure the organization root folder exists, both locally and on the server.
 * createRootFolderIfNeeded drives the work: it refreshes the identity items, looks for a stored
 * folder and, if there is none, builds an item and hands it to createRootFolder, which sends it
 * and reloads the user and the items. createRootFolderIfMissing wraps the same path as an
 * observable that gives the stored folder. No progress is kept in the service, so each step reads
 * what the one before it left in storage. Callbacks hold the service weakly and report an error
 * when it has gone.
 */
#include "organizations/services/RootFolderService.h"

#include <QUuid>
#include <stdexcept>

#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "api/components/IdentityItemsRequests.h"
#include "dispatch/MainQueue.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "identity/items/RootFolderItemCreationError.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

namespace {

// The two overloads let std::visit in createRootFolderIfMissing turn either kind of step error
// into an exception. A CommonError keeps its type, so a subscriber can still catch it as one.
std::exception_ptr stepException(const CommonError& error) {
    return std::make_exception_ptr(error);
}

// The step's own error as the stream's: its description is what the set-up logs.
std::exception_ptr stepException(const RootFolderServiceError& error) {
    return std::make_exception_ptr(std::runtime_error(error.localizedDescription.toStdString()));
}

}  // namespace

std::shared_ptr<RootFolderService> RootFolderService::create(
    std::shared_ptr<APIServiceProtocol> apiService,
    std::shared_ptr<FolderItemsStorageProtocol> folderItems,
    std::shared_ptr<PersistentStorage> storage) {
    return std::shared_ptr<RootFolderService>(
        new RootFolderService(std::move(apiService), std::move(folderItems), std::move(storage)));
}

RootFolderService::RootFolderService(std::shared_ptr<APIServiceProtocol> apiService,
                                     std::shared_ptr<FolderItemsStorageProtocol> folderItems,
                                     std::shared_ptr<PersistentStorage> storage)
    : m_apiService(std::move(apiService)),
      m_folderItems(std::move(folderItems)),
      m_storage(std::move(storage)) {}

// Works only on its arguments: the public key, key id and organization key come from `user`, the
// secret key from the caller. The checks run before anything is read through the optionals,
// identity keys first, so a user lacking both gets identityAndIdentityKeysNotFound.
api::LockerItem RootFolderService::makeRootFolderItem(
    const User& user, const CXSecretBytes& identitySecretKey) const {
    if (!user.identity || !user.identity->keys) {
        throw CommonError::identityAndIdentityKeysNotFound();
    }
    if (!user.organizationKey) {
        throw CommonError::organizationKeyNotFound();
    }
    // QUuid writes lower-case hex, in braces by default. Without them and in upper case, the id is
    // 36 characters long, hyphens included.
    const std::string itemId =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const auto& keys = *user.identity->keys;
    // The record holds the public key as Base64 text. Text that does not decode throws here,
    // before the factory is called.
    const auto publicKey = CryptoToolbox().decodeOrThrow(keys.publicKey, CXBase64Variant::standard);
    return IdentityItemFactory::standard().makeRootFolderItem(
        itemId, keys.identityKeyId, identitySecretKey, publicKey, *user.organizationKey);
}

// Each failure becomes unableToCreateRootFolder, whether it came from the request or from the
// reload after it. The folder may therefore exist on the server although an error is reported; a
// later createRootFolderIfNeeded refreshes the items first and can then find it instead of sending
// another.
void RootFolderService::createRootFolder(const api::LockerItem& item,
                                         RootFolderCompletion completion) {
    const std::weak_ptr<RootFolderService> weakSelf = weak_from_this();
    m_apiService->executeRequest(
        APIRequestIdentityItems::initCreating({item}), nullptr,
        [weakSelf, completion = std::move(completion)](RequestResult result) {
            if (const auto* error = std::get_if<CommonError>(&result)) {
                completion(
                    RootFolderServiceError::unableToCreateRootFolder(error->errorDescription()));
                return;
            }
            const auto self = weakSelf.lock();
            if (!self) {
                completion(RootFolderServiceError::unableToCreateRootFolder(
                    CommonError::failedToUpdateUser().errorDescription()));
                return;
            }
            // The success of the request alone is not enough: rootFolderItem() reads local
            // storage, which learns of the new folder through this reload.
            self->refreshUserAndFolderItems([completion](const std::optional<CommonError>& failed) {
                if (failed) {
                    completion(RootFolderServiceError::unableToCreateRootFolder(
                        failed->errorDescription()));
                } else {
                    completion(std::nullopt);
                }
            });
        });
}

// The user is stored first and a failure there ends the refresh, so the items are fetched only
// after a good user answer.
void RootFolderService::refreshUserAndFolderItems(RefreshCompletion completion) {
    const std::weak_ptr<RootFolderService> weakSelf = weak_from_this();
    refreshStoredUser(
        *m_apiService, m_storage,
        [weakSelf, completion = std::move(completion)](const std::optional<CommonError>& failed) {
            if (failed) {
                completion(failed);
                return;
            }
            const auto self = weakSelf.lock();
            if (!self) {
                completion(CommonError::failedToUpdateUser());
                return;
            }
            // The items' own failure is not reported: the user is stored.
            self->m_folderItems->fetchAndSaveToStorage(
                false, nullptr, [completion](const FolderItemsResult&) {
                    // Posted, so that the completion runs on the main queue whichever thread the
                    // items' callback uses.
                    dispatch::main().async([completion] { completion(std::nullopt); });
                });
        });
}

// Nothing is decided until the items have been refreshed, so a folder already on the server can be
// found first. The errors keep two forms: a missing user or key is a CommonError, while a failed
// build or creation is a RootFolderServiceError.
void RootFolderService::createRootFolderIfNeeded(const std::optional<CXSecretBytes>& key,
                                                 RootFolderStepCompletion completion) {
    const std::weak_ptr<RootFolderService> weakSelf = weak_from_this();
    // Whatever the refresh gives, the step goes on: a stored folder is looked for afterwards.
    m_folderItems->fetchAndSaveToStorage(
        false, nullptr, [weakSelf, key, completion](const FolderItemsResult&) {
            // The rest moves to the main queue, where createRootFolder has to be called.
            dispatch::main().async([weakSelf, key, completion] {
                const auto self = weakSelf.lock();
                if (!self) {
                    completion(CommonError::failedToUpdateUser());
                    return;
                }
                const auto user = currentUser(*self->m_storage);
                // This check comes before the search for a folder, so a missing key is an error
                // even when the folder is already stored.
                if (!user || !key) {
                    completion(CommonError::identityAndIdentityKeysNotFound());
                    return;
                }
                // Each built item gets a new id, so without this return every call would send one
                // more folder.
                if (self->m_folderItems->folderItem()) {
                    completion(std::nullopt);
                    return;
                }
                // Declared outside the try block so that only the build is guarded; the creation
                // below reports through its callback.
                std::optional<api::LockerItem> item;
                try {
                    item = self->makeRootFolderItem(*user, *key);
                } catch (const RootFolderItemCreationError& error) {
                    completion(RootFolderServiceError::unableToCreateRootFolder(
                        error.localizedDescription()));
                    return;
                } catch (const CommonError& error) {
                    // For a user without an organization key, makeRootFolderItem throws
                    // organizationKeyNotFound, and the caller receives unableToCreateRootFolder
                    // with that error's description.
                    completion(
                        RootFolderServiceError::unableToCreateRootFolder(error.errorDescription()));
                    return;
                }
                self->createRootFolder(
                    *item, [completion](const std::optional<RootFolderServiceError>& failed) {
                        // The error is rewrapped because the step's completion takes the variant
                        // and not the plain RootFolderServiceError.
                        if (failed) {
                            completion(*failed);
                        } else {
                            completion(std::nullopt);
                        }
                    });
            });
        });
}

// Reads storage only, so the result is as fresh as the last fetch of the items.
std::optional<api::LockerItem> RootFolderService::rootFolderItem() const {
    return m_folderItems->folderItem();
}

// As usual with Rx, the work starts on subscription, and each subscription runs it again. The key
// is copied into the closure because the caller's reference may be gone by then.
rx::Observable<api::LockerItem> RootFolderService::createRootFolderIfMissing(
    const CXSecretBytes& identitySecretKey) {
    const std::weak_ptr<RootFolderService> weakSelf = weak_from_this();
    return rx::Observable<api::LockerItem>::create([weakSelf, key = identitySecretKey](
                                                       rx::Observer<api::LockerItem> observer) {
        const auto self = weakSelf.lock();
        if (!self) {
            observer.onError(std::make_exception_ptr(CommonError::failedToUpdateUser()));
            return;
        }
        self->createRootFolderIfNeeded(
            key, [weakSelf, observer](const std::optional<RootFolderStepError>& failed) {
                if (failed) {
                    observer.onError(std::visit(
                        [](const auto& error) { return stepException(error); }, *failed));
                    return;
                }
                const auto self = weakSelf.lock();
                // The step reports success without an item, so the folder is read back from
                // storage. A success can still find nothing there, since a failed reload of the
                // items is not reported; that case ends as rootFolderNotFound.
                auto item = self ? self->rootFolderItem() : std::nullopt;
                if (!item) {
                    observer.onError(std::make_exception_ptr(CommonError::rootFolderNotFound()));
                    return;
                }
                // A successful stream carries exactly one item and then completes.
                observer.onNext(*item);
                observer.onCompleted();
            });
    });
}

// The closure shares ownership of the storage, so the answer can be stored even if the caller has
// gone. The API service is used only during the call itself.
void refreshStoredUser(APIServiceProtocol& apiService, std::shared_ptr<PersistentStorage> storage,
                       RefreshCompletion completion) {
    apiService.executeRequest(
        std::make_shared<ApiRequestBuilderCurrentUser>(), nullptr,
        [storage = std::move(storage), completion = std::move(completion)](RequestResult result) {
            // The error has to be ruled out first, because std::get<QByteArray> below throws when
            // the result holds an error.
            if (const auto* error = std::get_if<CommonError>(&result)) {
                completion(*error);
                return;
            }
            // An answer that is no user is not stored: it would leave nobody signed in.
            if (!storeCurrentUserData(*storage, std::get<QByteArray>(result))) {
                completion(CommonError::failedToUpdateUser());
                return;
            }
            completion(std::nullopt);
        });
}

}  // namespace cofferix
