/*
 * Lists the current user's lockers found on disk as CloudLocker values without an instruction,
 * each with a configuration version. Both retrieveLockers() forms, one with a queue and a
 * completion and one with an observable, share storedLockers() and differ only in how they deliver
 * its result. The version comes from the stored folder items, where the locker's item is decrypted
 * with the caller's key.
 */
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"

#include <QFileInfo>

#include "api/ResponseDecoding.h"
#include "common/LowerCased.h"
#include "common/SecretBytesView.h"
#include "dispatch/Queue.h"
#include "lockers/records/ConfigVersion.h"
#include "lockers/records/FolderItemValue.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

namespace {

std::string genericDescription(
    LocallyStoredLockersRetrieverService::CloudLockersListReconcilerError::Case kind) {
    return "The operation could not be completed (CloudLockersListReconcilerError error " +
           std::to_string(static_cast<int>(kind)) + ")";
}

}  // namespace

LocallyStoredLockersRetrieverService::CloudLockersListReconcilerError::
    CloudLockersListReconcilerError(Case kind)
    : m_case(kind), m_description(genericDescription(kind)) {}

std::shared_ptr<LocallyStoredLockersRetrieverService> LocallyStoredLockersRetrieverService::create(
    Collaborators collaborators) {
    // The instance needs a shared owner, because both retrieveLockers() forms reach it through
    // weak_from_this().
    return std::shared_ptr<LocallyStoredLockersRetrieverService>(
        new LocallyStoredLockersRetrieverService(std::move(collaborators)));
}

void LocallyStoredLockersRetrieverService::retrieveLockers(const CXSecretBytes& secretKey,
                                                           dispatch::Queue& queue,
                                                           Completion completion) {
    // The task keeps its own copy of the key but only a weak reference to the service. If the
    // service is gone when the task runs, the completion is not called.
    queue.async([weak = weak_from_this(), key = secretKey, completion = std::move(completion)] {
        if (const auto self = weak.lock()) {
            completion(self->storedLockers(key));
        }
    });
}

rx::Observable<std::vector<CloudLocker>> LocallyStoredLockersRetrieverService::retrieveLockers(
    const CXSecretBytes& secretKey) {
    return rx::Observable<std::vector<CloudLocker>>::create(
        [weak = weak_from_this(), key = secretKey](rx::Observer<std::vector<CloudLocker>> out) {
            const auto self = weak.lock();
            if (!self) {
                // Once the service is gone, the observer gets neither a value, an error nor a
                // completion.
                return;
            }
            Result result = self->storedLockers(key);
            if (auto* failure = std::get_if<CloudLockersListReconcilerError>(&result)) {
                out.onError(std::make_exception_ptr(*failure));
                return;
            }
            out.onNext(std::get<std::vector<CloudLocker>>(result));
            out.onCompleted();
        });
}

LocallyStoredLockersRetrieverService::Result LocallyStoredLockersRetrieverService::storedLockers(
    const CXSecretBytes& secretKey) const {
    // Without a current user there is no folder to look in, so this is an error, whereas a user
    // without lockers gives an empty list.
    const std::optional<User> user = currentUser(*m_collaborators.storage);
    if (!user) {
        return CloudLockersListReconcilerError(
            CloudLockersListReconcilerError::Case::retrieveUserFailed);
    }
    std::vector<CloudLocker> lockers;
    for (const LockerInfo& info : m_collaborators.lockers->lockers(QString::number(user->id))) {
        // completeBaseName() drops only the last extension: "My.Files.locker" gives "My.Files".
        lockers.push_back(
            {lowerCased(info.uuid.toStdString()),
             QFileInfo(info.containerURL.toLocalFile()).completeBaseName().toStdString(),
             configVersion(info.uuid, secretKey), std::nullopt});
    }
    return lockers;
}

// Tells two situations apart: a locker with no stored item counts as having the current version,
// while one whose item cannot be decrypted or decoded, or holds no version, gets none.
std::optional<std::string> LocallyStoredLockersRetrieverService::configVersion(
    const QString& uuid, const CXSecretBytes& secretKey) const {
    const auto items = m_collaborators.folderItems->items();
    if (!items) {
        return std::string(api::rawText(kCurrentConfigVersion));
    }
    const std::string id = lowerCased(uuid.toStdString());
    const api::LockerItem* match = nullptr;
    for (const api::LockerItem& item : *items) {
        // Both identifiers are lowered, so a difference in case does not hide the item; the first
        // match is taken.
        if (lowerCased(item.id) == id) {
            match = &item;
            break;
        }
    }
    if (!match) {
        return std::string(api::rawText(kCurrentConfigVersion));
    }
    // Nothing is logged: a locker without a version takes no part in the reconciliation.
    try {
        // The match points into the list held by items above, which must stay alive until the
        // decryption is done.
        const CXSecretBytes plain = m_collaborators.decryptItem(*match, secretKey);
        const std::optional<FolderItemValue> value =
            decode<FolderItemValue>(secretBytesView(plain), false);
        if (value && value->configVersion) {
            return std::string(api::rawText(*value->configVersion));
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace cofferix
