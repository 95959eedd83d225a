#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace api {

// What a row of the newer flow's recipient list stands for; computed, never stored.
enum class NoShareRecipientState {
    owner,
    acceptedCurrentUser,
    accepted,
    pending,
    invited,
    unknown
};

// One person of the newer flow's recipient list.
struct NoShareRecipient {
    enum class AclType { owner, admin, user, readonly, unknown };

    std::string recipientEmail;
    std::string recipientPendingKeyID;
    std::vector<AclType> accessTypes;
    bool currentUser = false;
    // As the service sent it, or "invited" for an invitation.
    std::string recipientStatus;

    // Nothing when any of the four inputs is absent.
    static std::optional<NoShareRecipient> make(const std::optional<std::string>& email,
                                                const std::optional<std::string>& status,
                                                const std::optional<std::vector<std::string>>& acls,
                                                const std::optional<std::string>& identityKeyID,
                                                bool currentUser);

    NoShareRecipientState recipientState() const;
    bool hasAccess(AclType type) const;

    bool operator==(const NoShareRecipient&) const = default;
};

// Each of the four known texts to its case, any other text to unknown.
NoShareRecipient::AclType aclTypeFromString(std::string_view text);

}  // namespace api
