#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {

// What a person with access is to the locker and to the viewer.
enum class ShareInviteType {
    owner,
    currentUserIsOwner,
    currentUser,
    acceptedB2BorB2C,
    pendingExistingB2BorB2C,
    pendingNewB2CUser,
};

// Each case's text is its name; enumFromRaw takes exactly these six names.
template <>
struct EnumText<ShareInviteType> {
    static constexpr std::pair<ShareInviteType, std::string_view> cases[] = {
        {ShareInviteType::owner, "owner"},
        {ShareInviteType::currentUserIsOwner, "currentUserIsOwner"},
        {ShareInviteType::currentUser, "currentUser"},
        {ShareInviteType::acceptedB2BorB2C, "acceptedB2BorB2C"},
        {ShareInviteType::pendingExistingB2BorB2C, "pendingExistingB2BorB2C"},
        {ShareInviteType::pendingNewB2CUser, "pendingNewB2CUser"}};
};

// One person with access to a shared locker, in a share screen's list.
struct ShareRecipient {
    std::string recipientEmail;
    // Sent when the person is removed.
    std::string recipientPendingKeyID;
    ShareInviteType shareUserType = ShareInviteType::currentUser;
    // The viewer owns the locker; the same on every entry of one list.
    bool ownerContextActive = false;

    bool operator==(const ShareRecipient&) const = default;
};

}  // namespace api
