#pragma once

#include <functional>
#include <optional>

#include "api/records/LockerItem.h"
#include "cxinterface/CXSecretBytes.h"
#include "notifications/list/NotificationCenterMessage.h"

namespace cofferix {

// Opens a folder item's value with the user's secret key; throws what the decryption throws.
using InvitationItemDecryption =
    std::function<CXSecretBytes(const api::LockerItem& item, const CXSecretBytes& secretKey)>;

// The `newInvite` message of a shared folder item whose key is still pending. Throws CommonError
// failedToDecode without a secret key, for another type than "folder", a value without a name, a
// key without sharer or date, or a date that does not read; the decryption's own errors pass
// unchanged.
NotificationCenterMessage invitationMessage(const api::LockerItem& item,
                                            const std::optional<CXSecretBytes>& secretKey,
                                            const InvitationItemDecryption& decryptItem);

}  // namespace cofferix
