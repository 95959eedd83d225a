/*
 * Translates between ShareInviteType and its text by searching one small table in either
 * direction.
 */
#include "sharing/records/ShareRecipient.h"

#include <array>
#include <utility>

namespace api {

namespace {

// A new case needs a row here and in EnumText. Raising the size without adding a row would leave a
// zeroed pair, which reads "" as owner.
constexpr std::array<std::pair<ShareInviteType, std::string_view>, 6> kInviteTypeNames{{
    {ShareInviteType::owner, "owner"},
    {ShareInviteType::currentUserIsOwner, "currentUserIsOwner"},
    {ShareInviteType::currentUser, "currentUser"},
    {ShareInviteType::acceptedB2BorB2C, "acceptedB2BorB2C"},
    {ShareInviteType::pendingExistingB2BorB2C, "pendingExistingB2BorB2C"},
    {ShareInviteType::pendingNewB2CUser, "pendingNewB2CUser"},
}};

}  // namespace

std::string_view toString(ShareInviteType type) {
    for (const auto& [value, name] : kInviteTypeNames) {
        if (value == type) {
            return name;
        }
    }
    // Reached for a value without a row; the result is an empty view.
    return {};
}

std::optional<ShareInviteType> shareInviteTypeFromString(std::string_view text) {
    for (const auto& [value, name] : kInviteTypeNames) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace api
