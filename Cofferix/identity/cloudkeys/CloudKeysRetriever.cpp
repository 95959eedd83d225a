/*
 * Fetches the account's stored cloud keys, opens them and copies the plain record into the user's
 * option item. storedCloudKeys tries the sealed form, keyedForm the older one, and the healer
 * comes last; the next source is used when a form could not be fetched, not when it failed to
 * open. storeInOptionItem then reads the item and rewrites it unless it already holds the same
 * keys. The streams hold a shared pointer to the retriever, so it must be owned by a
 * std::shared_ptr before a retrieval starts.
 */
#include "identity/cloudkeys/CloudKeysRetriever.h"

#include "VexoLogger/Logger.h"
#include "api/components/StorageValuesApiComponent.h"
#include "common/CommonError.h"
#include "identity/cloudkeys/CloudKeysForms.h"
#include "identity/cloudkeys/CloudKeysHealer.h"
#include "identity/cloudkeys/DecryptCloudKeys.h"
#include "identity/crypto/SecretBytesTools.h"
#include "identity/keychain/KeychainService.h"
#include "rx/Scheduler.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {
namespace {

constexpr const char* kRetrieverFunction = "getDecryptedCloudKeys(password:)";

using MaybeValue = std::optional<api::StorageValue>;

// The fetched entry, or none after logging why it could not be fetched.
rx::Observable<MaybeValue> fetched(rx::Observable<MaybeValue> fetch, std::string form,
                                   vexo::Logger& logger) {
    // An error becomes an empty value, which gives the callers a single test for moving on to the
    // next source, whatever made the request fail. An empty value that the fetch itself yields
    // passes through without a log line.
    return fetch.catchError([form, &logger](rx::Error error) {
        logger.error("Clould keys: fetch " + form + " failure " + describeCloudKeysError(error),
                     vexo::LogCall{.function = kRetrieverFunction});
        return rx::Observable<MaybeValue>::just(std::nullopt);
    });
}

// Whether the list already holds exactly these cloud keys (as a record: key order and escaping
// of another writer do not count).
bool holds(const api::StorageValues& list, const api::StorageValue& cloudKeys) {
    // Parsed outside the try below: a fault in the wanted value is an error for the caller, while
    // an unreadable entry in the list just counts as different and gets replaced.
    const CloudKeys wanted = cloudKeysFromPlaintext(CXSecretBytes::fromText(cloudKeys.value));
    for (const auto& value : list) {
        if (value.key != cloudKeys.key) {
            continue;
        }
        try {
            const CloudKeys held = cloudKeysFromPlaintext(CXSecretBytes::fromText(value.value));
            // The first entry with the key decides; later duplicates are not looked at.
            return sameSecret(held.privateKey, wanted.privateKey) &&
                   held.publicKey == wanted.publicKey;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

// The list with its first "cloud_keys" entry replaced (later ones dropped) or the entry added.
api::StorageValues merged(const api::StorageValues& list, const api::StorageValue& cloudKeys) {
    // The order of the other entries is kept: [a, cloud_keys=old, b, cloud_keys=older] becomes [a,
    // cloud_keys=new, b], and an empty list becomes [cloud_keys=new].
    api::StorageValues out;
    bool placed = false;
    for (const auto& value : list) {
        if (value.key != cloudKeys.key) {
            out.push_back(value);
        } else if (!placed) {
            out.push_back(cloudKeys);
            placed = true;
        }
    }
    if (!placed) {
        out.push_back(cloudKeys);
    }
    return out;
}

}  // namespace

// m_logger is chosen from m_collaborators, not from the moved-from parameter, which works because
// m_collaborators is declared first in the class. A null logger selects the application's, so the
// reference is bound either way.
CloudKeysRetriever::CloudKeysRetriever(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_logger(m_collaborators.logger ? *m_collaborators.logger : vexo::appLogger()) {}

rx::Observable<api::StorageValue> CloudKeysRetriever::getDecryptedCloudKeys(
    const std::optional<CXSecretBytes>& password) {
    m_logger.info("Clould keys: get decrypted cloud keys start",
                  vexo::LogCall{.function = kRetrieverFunction});
    const auto self = shared_from_this();
    // The record is written out as JSON again here, so the option item gets the same form of text
    // from all three sources.
    return storedCloudKeys(password)
        .map([](const CloudKeys& keys) { return cloudKeysStorageValue(keys); })
        .flatMapLatest(
            [self](const api::StorageValue& value) { return self->storeInOptionItem(value); })
        .observeOn(rx::MainScheduler());
}

rx::Observable<CloudKeys> CloudKeysRetriever::storedCloudKeys(
    const std::optional<CXSecretBytes>& password) const {
    // The fallback sits inside fetched(), ahead of flatMapLatest, so that it covers the request
    // alone: an error in opening the sealed form goes to the caller and does not start a repair.
    const auto self = shared_from_this();
    // No user holds the sealed form before a first repair: only a failed fetch is an error.
    return fetched(
               m_collaborators.storageValueAPI->loadStoredValue(std::string(kCloudKeysSealedKey)),
               std::string(kCloudKeysSealedKey), m_logger)
        .flatMapLatest([self, password](const MaybeValue& sealed) {
            if (!sealed) {
                return self->keyedForm(password);
            }
            self->m_logger.info("Clould keys: fetch cloud_keys_v3 success",
                                vexo::LogCall{.function = kRetrieverFunction});
            // Read in a statement of its own because the evaluation order of call arguments is
            // unspecified: this way a missing identity is reported ahead of a missing secret key.
            const std::string publicKey = self->identityPublicKey();
            return self->m_collaborators.cloudKeysDecryptor->openSealedCloudKeys(
                publicKey, self->unlockedSecretKey(), *sealed);
        });
}

rx::Observable<CloudKeys> CloudKeysRetriever::keyedForm(
    const std::optional<CXSecretBytes>& password) const {
    const auto self = shared_from_this();
    // loadStorageValue yields a plain value where loadStoredValue yields an optional, so the
    // result is wrapped to suit fetched().
    return fetched(
               m_collaborators.storageValueAPI->loadStorageValue(api::StorageValueKey::cloudKeysV2)
                   .map([](const api::StorageValue& value) { return MaybeValue(value); }),
               "cloud_keys_v2", m_logger)
        .flatMapLatest([self, password](const MaybeValue& keyed) {
            if (!keyed) {
                return self->m_collaborators.cloudKeysHealer->startHealingProcess(password).map(
                    [](const api::StorageValue& value) {
                        // The healer yields JSON text; it is parsed so that this path joins the
                        // other two as a record.
                        return cloudKeysFromPlaintext(CXSecretBytes::fromText(value.value));
                    });
            }
            self->m_logger.info("Clould keys: fetch cloud_keys_v2 success",
                                vexo::LogCall{.function = kRetrieverFunction});
            return self->m_collaborators.cloudKeysDecryptor->decryptCloudKeys(
                self->identityPublicKey(), *keyed);
        });
}

std::string CloudKeysRetriever::identityPublicKey() const {
    const std::optional<User> user = currentUser(*m_collaborators.persistanceStorage, m_logger);
    if (!user || !user->identity || !user->identity->keys) {
        m_logger.error("Clould keys: identity public key not found",
                       vexo::LogCall{.function = kRetrieverFunction});
        throw CommonError::identityPublicKeyNotFound();
    }
    return user->identity->keys->publicKey;
}

CXSecretBytes CloudKeysRetriever::unlockedSecretKey() const {
    // Read at each use and not kept in the retriever, so a key that is gone by the time the option
    // item is opened ends the retrieval, even if the sealed form was opened before.
    std::optional<CXSecretBytes> key = m_collaborators.keychainService->secretKey();
    if (!key) {
        m_logger.error("Clould keys: unlocked secret key not found",
                       vexo::LogCall{.function = kRetrieverFunction});
        throw CommonError::identityAndIdentityKeysNotFound();
    }
    return std::move(*key);
}

rx::Observable<api::StorageValue> CloudKeysRetriever::storeInOptionItem(
    const api::StorageValue& cloudKeys) const {
    // An empty lookup function and one that returns null both end in the unknown error.
    const std::shared_ptr<OptionItemService> service =
        m_collaborators.optionItemService ? m_collaborators.optionItemService() : nullptr;
    if (!service) {
        m_logger.error("Clould keys: get option item error " +
                           CommonError::unknown().errorDescription().toStdString(),
                       vexo::LogCall{.function = kRetrieverFunction});
        return rx::Observable<api::StorageValue>::error(
            std::make_exception_ptr(CommonError::unknown()));
    }
    const auto self = shared_from_this();
    vexo::Logger& logger = m_logger;
    // This catchError stands ahead of flatMapLatest and so covers the read alone; a failed update
    // has its own log line below. Both pass the same error on after logging it.
    return service->getOptionItem()
        .catchError([&logger](rx::Error error) -> rx::Observable<api::LockerItem> {
            logger.error("Clould keys: get option item error " + describeCloudKeysError(error),
                         vexo::LogCall{.function = kRetrieverFunction});
            return rx::Observable<api::LockerItem>::error(error);
        })
        .flatMapLatest([self, service, cloudKeys, &logger](const api::LockerItem& item) {
            logger.info("Clould keys: get option item success",
                        vexo::LogCall{.function = kRetrieverFunction});
            // The item's whole value is rewritten: keep every other setting it holds.
            const api::StorageValues list =
                service->checkedStorageValues(item, self->unlockedSecretKey());
            // Skips the write when it would change nothing, so that repeated retrievals do not
            // rewrite the item; the caller still gets the value.
            if (holds(list, cloudKeys)) {
                logger.info("Clould keys: option item already holds the cloud keys",
                            vexo::LogCall{.function = kRetrieverFunction});
                return rx::Observable<api::StorageValue>::just(cloudKeys);
            }
            return service->updateOptionItem(merged(list, cloudKeys), item)
                .map([cloudKeys, &logger](const rx::Unit&) {
                    logger.info("Clould keys: update option item success",
                                vexo::LogCall{.function = kRetrieverFunction});
                    return cloudKeys;
                })
                .catchError([&logger](rx::Error error) -> rx::Observable<api::StorageValue> {
                    logger.error(
                        "Clould keys: update option item failure " + describeCloudKeysError(error),
                        vexo::LogCall{.function = kRetrieverFunction});
                    return rx::Observable<api::StorageValue>::error(error);
                });
        });
}

}  // namespace cofferix
