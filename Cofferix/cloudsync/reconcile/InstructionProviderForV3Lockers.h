#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "api/records/CofferixItems.h"
#include "api/records/LockerItem.h"
#include "api/records/LockerItemRemovedShare.h"
#include "cloudsync/disk/CloudLocker.h"
#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// Works out what makes the user's current-generation cloud lockers on disk match the account
// service. Pure computation over its arguments; any thread.
class InstructionProviderForV3Lockers {
public:
    // No texts of its own: its description is the generic one with its position as the code.
    class CloudLockersListReconcilerError final : public std::exception {
    public:
        enum class Case { weakReferenceError, retrievePublicKeyFailed, retrieveUserFailed };

        explicit CloudLockersListReconcilerError(Case kind);
        Case kind() const { return m_case; }
        const char* what() const noexcept override { return m_description.c_str(); }

    private:
        Case m_case;
        std::string m_description;
    };

    // Opens an item with the signed-in user's key pair (ItemDecryptionHandler::decryptItem);
    // throws when it does not open, also when nobody is signed in.
    using DecryptItem = std::function<CXSecretBytes(const api::LockerItem&, const CXSecretBytes&)>;

    explicit InstructionProviderForV3Lockers(DecryptItem decryptItem)
        : m_decryptItem(std::move(decryptItem)) {}

    // The items of current-generation lockers (a non-empty shard path), in input order, each with
    // its opened value attached. An item that does not open or decode is left out silently.
    std::vector<api::LockerItem> v3LockerItems(const std::vector<api::LockerItem>& itemsFromAPI,
                                               const CXSecretBytes& secretKey) const;

    // The creates, deletes, renames and removals of access, in that order, ids lower-cased,
    // version "3.0.0". `response` is the whole items response: a stored locker is deleted only
    // when an item of it carries "item_deleted_at" (opened or not) or when no element names it
    // (undecoded ones included), so an item that merely failed to open deletes nothing.
    static std::vector<CloudLocker> instructions(
        const std::vector<api::LockerItem>& v3LockerItems,
        const std::vector<api::LockerItemRemovedShare>& itemsRemovedShare,
        const std::vector<CloudLocker>& locallyStoredLockers, const api::CofferixItems& response);

private:
    DecryptItem m_decryptItem;
};

}  // namespace cofferix
