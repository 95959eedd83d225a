/*
 * Builds the body of a share request for one locker: grants for recipients with trust keys and
 * signed invitations for the other addresses. createPayload splits the addresses, signs the
 * invitations at once and then asks for the grants, which need a newly fetched item and two
 * keychains. For the grants, the item's two private keys are opened, checked and sealed again for
 * each recipient, so they enter the model only in sealed form. If the grants fail, the request
 * still goes on with its invitations, provided there are some.
 */
#include "sharing/services/ShareRequestPayloadService.h"

#include <QString>

#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/ItemKeychainService.h"
#include "rx/Zip.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

namespace {

// The sealed-box failures of this flow are reported as the key's.
template <class F>
auto asKeyFailure(F f) {
    try {
        return f();
    } catch (const CommonError& error) {
        // Only these two kinds are translated; other errors leave unchanged through the bare throw
        // below.
        if (error.kind() == CommonError::Case::failedToDecryptMessage ||
            error.kind() == CommonError::Case::failedToSealMessage) {
            throw CommonError::convertPublicKeyFailed();
        }
        throw;
    }
}

std::vector<std::uint8_t> decoded(const CryptoToolbox& toolbox, std::string_view text) {
    return toolbox.decodeOrThrow(text, CXBase64Variant::standard);
}

// Text that isn't valid Base64 gives false instead of an exception, so callers have one kind of
// failure to handle. signedText is passed as it stands, since the signature covers the Base64 text
// and not the bytes behind it.
bool verifies(const CryptoToolbox& toolbox, const std::string& signedText,
              const std::string& signature, const std::string& publicKey) {
    const auto signatureBytes = toolbox.decodeBase64(signature, CXBase64Variant::standard);
    const auto key = toolbox.decodeBase64(publicKey, CXBase64Variant::standard);
    return signatureBytes && key &&
           toolbox.verifyBase64Signature(signedText, *signatureBytes, *key);
}

// The item's two private keys, opened and checked to be the item's own.
struct OpenedItemKeys {
    CXSecretBytes itemPrivateKey;
    CXSecretBytes secretPrivateKey;
};

// The caller must have checked that both keychains have a public key and that the fresh item has
// an encrypted secret private key, because all three are opened here without a test. The item key
// comes from the cached item, the secret key from the fresh one.
OpenedItemKeys openItemKeys(const CryptoToolbox& toolbox, const api::LockerItem& cached,
                            const api::LockerItem& fresh, const ItemKeychain& keychain,
                            const ItemKeychain& secretKeychain, const std::string& ownPublicKey) {
    // Two signatures over the same sealed text must hold, one under the item's public key and one
    // under the user's own, before anything is opened.
    const api::LockerItemKey& key = cached.itemKey;
    // A changed cache could otherwise make the sharer hand out a key of the service's choosing.
    if (!verifies(toolbox, key.encryptedItemPrivateKey, key.itemSignature, cached.publicKey) ||
        !verifies(toolbox, key.encryptedItemPrivateKey, key.sharerSignature, ownPublicKey)) {
        throw CommonError::signatureValidationFailed();
    }
    // Values in braces are evaluated from left to right, so the item key is opened first and its
    // error is the one reported if both would fail.
    OpenedItemKeys opened{asKeyFailure([&] {
                              return toolbox.openSealedBoxWithSigningKeys(
                                  key.encryptedItemPrivateKey, keychain.privateKey,
                                  decoded(toolbox, *keychain.publicKey));
                          }),
                          asKeyFailure([&] {
                              return toolbox.openSealedBoxWithSigningKeys(
                                  *fresh.itemKey.encryptedSecretPrivateKey,
                                  secretKeychain.privateKey,
                                  decoded(toolbox, *secretKeychain.publicKey));
                          })};
    // The signatures above cover only the sealed text. This step checks that what came out of each
    // box is the private half of the matching public key.
    const auto itemPublicKey = toolbox.decodeBase64(cached.publicKey, CXBase64Variant::standard);
    const auto secretPublicKey =
        fresh.secretPublicKey
            ? toolbox.decodeBase64(*fresh.secretPublicKey, CXBase64Variant::standard)
            : std::nullopt;
    // A public key that is missing or can't be decoded counts as a mismatch and gives the same
    // error.
    if (!itemPublicKey || !toolbox.isSigningKeyPair(*itemPublicKey, opened.itemPrivateKey) ||
        !secretPublicKey || !toolbox.isSigningKeyPair(*secretPublicKey, opened.secretPrivateKey)) {
        throw CommonError::signatureValidationFailed();
    }
    return opened;
}

// The key sealed to `target` and its Base64 text.
std::pair<CryptoToolbox::Bytes, std::string> sealTo(const CryptoToolbox& toolbox,
                                                    const std::string& target,
                                                    const CXSecretBytes& key) {
    // Decoding the target happens inside the wrapper too, so its errors go through the same
    // translation as those of sealing.
    auto sealed = asKeyFailure(
        [&] { return toolbox.sealToSigningKey(decoded(toolbox, target), key.bytes()); });
    // The text must be made before the bytes are moved into the result. Both are returned because
    // the signatures are made from the bytes while the model carries the text.
    std::string text = toolbox.encodeBase64(sealed);
    return {std::move(sealed), std::move(text)};
}

// Makes the grant for one recipient. Both private keys are sealed anew for each, and a failure
// throws, which ends the making of the whole grant list.
api::ShareWithUserModel makeUserKey(const CryptoToolbox& toolbox,
                                    const api::IdentitiesTrustKeysResponse& trustKey,
                                    const ShareRequestInput& input, const OpenedItemKeys& keys) {
    std::string itemTarget;
    std::string secretTarget;
    std::optional<std::string> folderId;
    // A root folder takes precedence over the recipient's own public key. It has separate keys for
    // the item and the secret part, and its id goes into the grant.
    if (trustKey.rootFolder) {
        itemTarget = trustKey.rootFolder->publicKey;
        secretTarget = trustKey.rootFolder->secretPublicKey;
        folderId = trustKey.rootFolder->itemId;
    } else if (trustKey.publicKey) {
        // Without a root folder both private keys are sealed to the same public key, and folderId
        // stays empty.
        itemTarget = secretTarget = *trustKey.publicKey;
    } else {
        throw CommonError::identityPublicKeyNotFound();
    }
    // Signs the sealed form, so a signature can be checked without opening the box.
    const auto sign = [&](const CryptoToolbox::Bytes& sealed, const CXSecretBytes& signer) {
        return toolbox.encodeBase64(toolbox.signBase64OfMessage(sealed, signer));
    };
    api::ShareWithUserModel grant;
    grant.email = trustKey.email;
    grant.identityKeyId = trustKey.identityKeyId;
    const auto [sealed, sealedText] = sealTo(toolbox, itemTarget, keys.itemPrivateKey);
    grant.encryptedItemPrivateKey = sealedText;
    // The sealed item key gets two signatures: one by the item key itself and one by the sharer.
    grant.itemSignature = sign(sealed, keys.itemPrivateKey);
    grant.sharerSignature = sign(sealed, input.sharerSecretKey);
    grant.folderId = folderId;
    grant.dekInfo = input.lockerItem.dekInfo;
    const auto [sealedSecret, sealedSecretText] =
        sealTo(toolbox, secretTarget, keys.secretPrivateKey);
    grant.encryptedSecretPrivateKey = sealedSecretText;
    // The sealed secret key gets three signatures: by the secret key itself, by the sharer and by
    // the item key. The last ties the secret key to this item.
    grant.secretSignature = sign(sealedSecret, keys.secretPrivateKey);
    grant.secretSharerSignature = sign(sealedSecret, input.sharerSecretKey);
    grant.itemSecretSignature = sign(sealedSecret, keys.itemPrivateKey);
    grant.version = input.lockerItem.version;
    return grant;
}

}  // namespace

std::string lowerCasedAddress(std::string_view address) {
    return QString::fromUtf8(address.data(), static_cast<int>(address.size()))
        .toLower()
        .toStdString();
}

// Only letter case is ignored; a leading or trailing space still makes two addresses differ.
bool sameAddress(std::string_view a, std::string_view b) {
    return lowerCasedAddress(a) == lowerCasedAddress(b);
}

ShareRequestNonExistingUserPayloadService::ShareRequestNonExistingUserPayloadService(
    std::shared_ptr<const CryptoToolbox> toolbox)
    : m_toolbox(std::move(toolbox)) {}

std::vector<api::ShareWithPendingUserModel>
ShareRequestNonExistingUserPayloadService::createPendingShares(
    const std::vector<std::string>& emails, const ShareRequestInput& input) const {
    std::vector<api::ShareWithPendingUserModel> pendings;
    for (const std::string& email : emails) {
        const auto signature =
            m_toolbox->core().signText(input.sharerSecretKey, email + input.lockerItem.id);
        if (!signature.ok()) {
            continue;
        }
        pendings.push_back({email, m_toolbox->encodeBase64(signature.value()),
                            input.lockerItem.dekInfo, input.lockerItem.version});
    }
    return pendings;
}

ShareRequestExistingUserPayloadService::ShareRequestExistingUserPayloadService(
    std::shared_ptr<ItemKeychainServiceProtocol> itemKeychainService,
    std::shared_ptr<FolderItemsService> folderItemsService,
    std::shared_ptr<const PersistentStorage> persistanceStorage,
    std::shared_ptr<const CryptoToolbox> toolbox)
    : m_itemKeychainService(std::move(itemKeychainService)),
      m_folderItemsService(std::move(folderItemsService)),
      m_persistanceStorage(std::move(persistanceStorage)),
      m_toolbox(std::move(toolbox)) {}

rx::Observable<std::vector<api::ShareWithUserModel>>
ShareRequestExistingUserPayloadService::createUserKeys(
    const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys, const ShareRequestInput& input,
    dispatch::Queue* queue) {
    using Grants = std::vector<api::ShareWithUserModel>;
    // The steps below capture copies of the shared pointers and the input, not this, so the stream
    // can outlive the service that made it.
    return m_folderItemsService->fetchItem(true, queue, input.lockerItem.id)
        .flatMap([keychains = m_itemKeychainService, storage = m_persistanceStorage,
                  toolbox = m_toolbox, trustKeys, input, queue](const api::LockerItem& fresh) {
            // The user is read when the fetched item arrives, so this can fail even though
            // createPayload found a user earlier.
            const std::optional<User> user = currentUser(*storage);
            if (!user || !user->identity) {
                throw CommonError::identityNotFound();
            }
            const std::string ownPublicKey =
                user->identity->keys ? user->identity->keys->publicKey : std::string();
            return rx::zip(keychains->itemKeychain(input.lockerItem, *user->identity,
                                                   input.sharerSecretKey, true, queue),
                           keychains->itemKeychain(input.lockerItem, *user->identity,
                                                   input.sharerSecretKey, false, queue))
                .map([toolbox, trustKeys, input, fresh,
                      ownPublicKey](const std::tuple<ItemKeychain, ItemKeychain>& holders) {
                    // The order of the names must follow the order in the zip: the keychain asked
                    // for with true is the secret one. Swapping them would still compile, since
                    // both have the same type.
                    const auto& [secretKeychain, keychain] = holders;
                    // openItemKeys relies on this check, as it opens all three optionals directly.
                    if (!keychain.publicKey || !secretKeychain.publicKey ||
                        !fresh.itemKey.encryptedSecretPrivateKey) {
                        throw CommonError::shareUnsufficientDataToCreateSharePayload();
                    }
                    // The private keys are opened once and used for all recipients.
                    const OpenedItemKeys keys = openItemKeys(
                        *toolbox, input.lockerItem, fresh, keychain, secretKeychain, ownPublicKey);
                    Grants grants;
                    // The grants follow the order of the trust keys. With no trust keys the list
                    // is empty, though the item is still fetched and its keys still checked.
                    for (const api::IdentitiesTrustKeysResponse& trustKey : trustKeys) {
                        grants.push_back(makeUserKey(*toolbox, trustKey, input, keys));
                    }
                    return grants;
                });
        });
}

ShareRequestPayloadService::ShareRequestPayloadService(
    std::shared_ptr<ShareRequestExistingUserPayloadServiceProtocol> existingUsersService,
    std::shared_ptr<const ShareRequestNonExistingUserPayloadServiceProtocol> nonExistingUserService,
    std::shared_ptr<const PersistentStorage> persistanceStorage)
    : m_existingUsersService(std::move(existingUsersService)),
      m_nonExistingUserService(std::move(nonExistingUserService)),
      m_persistanceStorage(std::move(persistanceStorage)) {}

rx::Observable<api::ShareItemModel> ShareRequestPayloadService::createPayload(
    const ShareRequestInput& input, const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys,
    dispatch::Queue* queue) {
    // Identity keys are required here because the key id is read from them below.
    const std::optional<User> user = currentUser(*m_persistanceStorage);
    if (!user || !user->identity || !user->identity->keys) {
        return rx::Observable<api::ShareItemModel>::error(
            std::make_exception_ptr(CommonError::userNotFound()));
    }
    // An account whose address differs from the one asked for only in letter case gets its
    // grant and no invitation besides.
    std::vector<std::string> pendingEmails;
    for (const std::string& email : input.emails) {
        if (std::none_of(trustKeys.begin(), trustKeys.end(),
                         [&](const auto& key) { return sameAddress(key.email, email); })) {
            pendingEmails.push_back(email);
        }
    }
    api::ShareItemModel model;
    model.itemId = input.lockerItem.id;
    model.sharerIdentityKeyId = user->identity->keys->identityKeyId;
    model.sharerEmail = user->email;
    model.lockerName = input.lockerName;
    // Signed during this call, before anyone subscribes. The list is set even when it is empty,
    // and the error handler below relies on that when it opens the optional.
    model.pendings = m_nonExistingUserService->createPendingShares(pendingEmails, input);
    return m_existingUsersService->createUserKeys(trustKeys, input, queue)
        .map([model](const std::vector<api::ShareWithUserModel>& grants) {
            // The captured model is const inside the lambda, so the grants go into a copy, and
            // each subscription starts from the same model.
            api::ShareItemModel withGrants = model;
            withGrants.keys = grants;
            return withGrants;
        })
        .catchError([model](rx::Error error) {
            // Without invitations there is nothing left to send, so the error from the grants is
            // passed on.
            if (model.pendings->empty()) {
                return rx::Observable<api::ShareItemModel>::error(error);
            }
            api::ShareItemModel pendingOnly = model;
            // Set to an empty list instead of being left unset, because an unset list would drop
            // "keys" from the written body.
            pendingOnly.keys = std::vector<api::ShareWithUserModel>{};
            return rx::Observable<api::ShareItemModel>::just(pendingOnly);
        });
}

}  // namespace cofferix
