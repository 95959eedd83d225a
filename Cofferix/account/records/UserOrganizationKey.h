#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// The two kinds of organisation items, by their raw "item_type" text.
enum class OrganizationItemType { vaults, groups };

// One organisation item the member can reach. All five texts are required; any "item_type" text
// is kept, so an item of an unknown kind stays in its list.
struct UserOrganizationItem {
    std::string itemId;
    std::string type;
    std::string publicKey;
    std::string secretPublicKey;
    std::string itemType;

    static constexpr std::string_view kRecordName = "UserOrganizationItem";

    // None for any text other than "vaults" and "groups" (compared case-sensitively).
    std::optional<OrganizationItemType> organizationItemType() const;

    static UserOrganizationItem read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const UserOrganizationItem&, const UserOrganizationItem&) = default;
};

// The signed-in member's organisation key as the account service hands it out. Every key is
// required ("items" may be empty); the encrypted keys and signatures are carried as received.
struct UserOrganizationKey {
    std::string uuid;
    std::string organizationUuid;
    std::string encryptedSecretPrivateKey;
    std::string encryptedItemPrivateKey;
    std::string secretPublicKey;
    std::string itemPublicKey;
    std::string itemSecretSignature;
    std::string itemSignature;
    std::string secretSignature;
    std::vector<UserOrganizationItem> items;

    static constexpr std::string_view kRecordName = "UserOrganizationKey";

    static UserOrganizationKey read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;

    friend bool operator==(const UserOrganizationKey&, const UserOrganizationKey&) = default;
};

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::OrganizationItemType> {
    static constexpr std::pair<cofferix::OrganizationItemType, std::string_view> cases[] = {
        {cofferix::OrganizationItemType::vaults, "vaults"},
        {cofferix::OrganizationItemType::groups, "groups"}};
};
