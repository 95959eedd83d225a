/*
 * Turns a folder item into a list message in two stages: the unencrypted fields of the item and
 * its key are checked first, then the value is decrypted for the name and id.
 */
#include "notifications/list/NotificationInvitationMessage.h"

#include "api/ResponseDecoding.h"
#include "common/CommonError.h"
#include "common/SecretBytesView.h"
#include "lockers/records/FolderItemValue.h"

namespace cofferix {

NotificationCenterMessage invitationMessage(const api::LockerItem& item,
                                            const std::optional<CXSecretBytes>& secretKey,
                                            const InvitationItemDecryption& decryptItem) {
    // Every optional dereferenced further down is tested here, before any decryption is attempted.
    if (!secretKey || item.type != "folder" || !item.itemKey.sharerEmail ||
        !item.itemKey.updatedAt) {
        throw CommonError::failedToDecode();
    }
    const std::optional<QDateTime> date = readServiceTimestamp(*item.itemKey.updatedAt);
    if (!date) {
        throw CommonError::failedToDecode();
    }
    // Must stay in scope while the value is decoded, because the view does not own the bytes.
    const CXSecretBytes plain = decryptItem(item, *secretKey);
    // Read in place: the value holds the locker's keys.
    const std::optional<FolderItemValue> value =
        decode<FolderItemValue>(secretBytesView(plain), false);
    if (!value || !value->name) {
        throw CommonError::failedToDecode();
    }
    // The id comes from the decrypted value, not from the item record.
    return {.lockerName = value->name,
            .itemUUID = value->id,
            .sharerEmail = *item.itemKey.sharerEmail,
            .updatedAt = notificationDisplayText(*date),
            .updatedAtDate = *date,
            .shareStatus = NotificationCenterMessageType::newInvite};
}

}  // namespace cofferix
