#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/records/IdentitiesTrustKeys.h"
#include "api/records/LockerItem.h"
#include "cxinterface/CXSecretBytes.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"
#include "sharing/records/ShareItemModel.h"

namespace dispatch {
class Queue;
}

namespace cofferix {

class CryptoToolbox;
class FolderItemsService;
class ItemKeychainServiceProtocol;
class PersistentStorage;

// What a share is made for: the addresses (lower-cased, in the order given, duplicates kept),
// the locker's name, the sharer's identity secret key and the locker's item as the cache lists
// it.
struct ShareRequestInput {
    std::vector<std::string> emails;
    std::string lockerName;
    CXSecretBytes sharerSecretKey;
    api::LockerItem lockerItem;
};

// The signed invitations of addresses without an account. Stateless; safe from any thread.
class ShareRequestNonExistingUserPayloadServiceProtocol {
public:
    virtual ~ShareRequestNonExistingUserPayloadServiceProtocol() = default;
    // One invitation per address, in order: the sharer's signature over the address followed by
    // the item id. An address whose signing fails is left out. Never fails.
    virtual std::vector<api::ShareWithPendingUserModel> createPendingShares(
        const std::vector<std::string>& emails, const ShareRequestInput& input) const = 0;
};

class ShareRequestNonExistingUserPayloadService final
    : public ShareRequestNonExistingUserPayloadServiceProtocol {
public:
    explicit ShareRequestNonExistingUserPayloadService(
        std::shared_ptr<const CryptoToolbox> toolbox);
    std::vector<api::ShareWithPendingUserModel> createPendingShares(
        const std::vector<std::string>& emails, const ShareRequestInput& input) const override;

private:
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
};

// The grants for recipients with an account: the item's private key and secret private key
// sealed for each and signed. Stateless; safe from any thread.
class ShareRequestExistingUserPayloadServiceProtocol {
public:
    virtual ~ShareRequestExistingUserPayloadServiceProtocol() = default;
    // One grant per trust key, in order, or the first failure (CommonError). Fetches the item
    // with its secrets and the two key holders on `queue`. Before anything is sealed, the cached
    // item's signatures and both opened keys are checked against the item's public keys
    // (signatureValidationFailed otherwise).
    virtual rx::Observable<std::vector<api::ShareWithUserModel>> createUserKeys(
        const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys,
        const ShareRequestInput& input, dispatch::Queue* queue) = 0;
};

class ShareRequestExistingUserPayloadService final
    : public ShareRequestExistingUserPayloadServiceProtocol {
public:
    ShareRequestExistingUserPayloadService(
        std::shared_ptr<ItemKeychainServiceProtocol> itemKeychainService,
        std::shared_ptr<FolderItemsService> folderItemsService,
        std::shared_ptr<const PersistentStorage> persistanceStorage,
        std::shared_ptr<const CryptoToolbox> toolbox);

    rx::Observable<std::vector<api::ShareWithUserModel>> createUserKeys(
        const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys,
        const ShareRequestInput& input, dispatch::Queue* queue) override;

private:
    const std::shared_ptr<ItemKeychainServiceProtocol> m_itemKeychainService;
    const std::shared_ptr<FolderItemsService> m_folderItemsService;
    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
    const std::shared_ptr<const CryptoToolbox> m_toolbox;
};

// The share request of one locker for a list of addresses. Stateless; safe from any thread.
class ShareRequestPayloadServiceProtocol {
public:
    virtual ~ShareRequestPayloadServiceProtocol() = default;
    // One model with a grant per trust key and an invitation per address that no trust key
    // names (letter case aside). Fails with userNotFound at once without a signed-in user with
    // identity keys; when the grants fail and there are invitations, the model carries the
    // invitations alone (with "keys" []), otherwise the grants' error.
    virtual rx::Observable<api::ShareItemModel> createPayload(
        const ShareRequestInput& input,
        const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys, dispatch::Queue* queue) = 0;
};

class ShareRequestPayloadService final : public ShareRequestPayloadServiceProtocol {
public:
    ShareRequestPayloadService(
        std::shared_ptr<ShareRequestExistingUserPayloadServiceProtocol> existingUsersService,
        std::shared_ptr<const ShareRequestNonExistingUserPayloadServiceProtocol>
            nonExistingUserService,
        std::shared_ptr<const PersistentStorage> persistanceStorage);

    rx::Observable<api::ShareItemModel> createPayload(
        const ShareRequestInput& input,
        const std::vector<api::IdentitiesTrustKeysResponse>& trustKeys,
        dispatch::Queue* queue) override;

private:
    const std::shared_ptr<ShareRequestExistingUserPayloadServiceProtocol> m_existingUsersService;
    const std::shared_ptr<const ShareRequestNonExistingUserPayloadServiceProtocol>
        m_nonExistingUserService;
    const std::shared_ptr<const PersistentStorage> m_persistanceStorage;
};

// Whether two addresses are the same but for ASCII letter case.
bool sameAddress(std::string_view a, std::string_view b);
// The address with its ASCII letters lower-cased.
std::string lowerCasedAddress(std::string_view address);

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareRequestNonExistingUserPayloadServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, ShareRequestExistingUserPayloadServiceProtocol);
COFFERIX_SERVICE_NAME(cofferix, ShareRequestPayloadServiceProtocol);
