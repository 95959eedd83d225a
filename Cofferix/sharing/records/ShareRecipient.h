#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The case's name; fromString takes exactly these six names and nothing else.
std::string_view toString(ShareInviteType type);
std::optional<ShareInviteType> shareInviteTypeFromString(std::string_view text);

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
