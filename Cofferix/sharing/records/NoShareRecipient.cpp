/*
 * Builds recipient rows from optional inputs and works out what a row stands for when asked. make
 * converts the access texts in their given order, hasAccess searches the result, and
 * recipientState combines that search with the status text and the current-user flag.
 */
#include "sharing/records/NoShareRecipient.h"

#include <algorithm>

namespace api {

NoShareRecipient::AclType aclTypeFromString(std::string_view text) {
    using Acl = NoShareRecipient::AclType;
    if (text == "owner") {
        return Acl::owner;
    }
    if (text == "admin") {
        return Acl::admin;
    }
    if (text == "user") {
        return Acl::user;
    }
    if (text == "readonly") {
        return Acl::readonly;
    }
    return Acl::unknown;
}

std::optional<NoShareRecipient> NoShareRecipient::make(
    const std::optional<std::string>& email, const std::optional<std::string>& status,
    const std::optional<std::vector<std::string>>& acls,
    const std::optional<std::string>& identityKeyID, bool currentUser) {
    // Tests presence only: an empty text or an empty access list still makes a row.
    if (!email || !status || !acls || !identityKeyID) {
        return std::nullopt;
    }
    NoShareRecipient recipient{*email, *identityKeyID, {}, currentUser, *status};
    recipient.accessTypes.reserve(acls->size());
    for (const std::string& acl : *acls) {
        recipient.accessTypes.push_back(aclTypeFromString(acl));
    }
    return recipient;
}

bool NoShareRecipient::hasAccess(AclType type) const {
    return std::find(accessTypes.begin(), accessTypes.end(), type) != accessTypes.end();
}

NoShareRecipientState NoShareRecipient::recipientState() const {
    // Ownership outranks the status: accesses "user" and "owner" with status "pending" give owner.
    if (hasAccess(AclType::owner)) {
        return NoShareRecipientState::owner;
    }
    if (recipientStatus == "accepted") {
        return currentUser ? NoShareRecipientState::acceptedCurrentUser
                           : NoShareRecipientState::accepted;
    }
    if (recipientStatus == "pending") {
        return NoShareRecipientState::pending;
    }
    if (recipientStatus == "invited") {
        return NoShareRecipientState::invited;
    }
    // Status texts match exactly, so "Accepted" ends here, even for the current user.
    return NoShareRecipientState::unknown;
}

}  // namespace api
