#include "account/records/UserOrganizationKey.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {
namespace {

// The text members in their wire order, read and written by one list.
template <typename Record>
struct TextMember {
    std::string_view key;
    std::string Record::*member;
};

constexpr TextMember<UserOrganizationItem> kItemTexts[] = {
    {"item_id", &UserOrganizationItem::itemId},
    {"type", &UserOrganizationItem::type},
    {"public_key", &UserOrganizationItem::publicKey},
    {"secret_public_key", &UserOrganizationItem::secretPublicKey},
    {"item_type", &UserOrganizationItem::itemType},
};

constexpr TextMember<UserOrganizationKey> kKeyTexts[] = {
    {"uuid", &UserOrganizationKey::uuid},
    {"organization_uuid", &UserOrganizationKey::organizationUuid},
    {"encrypted_secret_private_key", &UserOrganizationKey::encryptedSecretPrivateKey},
    {"encrypted_item_private_key", &UserOrganizationKey::encryptedItemPrivateKey},
    {"secret_public_key", &UserOrganizationKey::secretPublicKey},
    {"item_public_key", &UserOrganizationKey::itemPublicKey},
    {"item_secret_signature", &UserOrganizationKey::itemSecretSignature},
    {"item_signature", &UserOrganizationKey::itemSignature},
    {"secret_signature", &UserOrganizationKey::secretSignature},
};

template <typename Record, std::size_t N>
void readTexts(Record& record, const TextMember<Record> (&members)[N],
               const api::JsonObjectReader& r) {
    for (const auto& [key, member] : members) {
        record.*member = r.required<std::string>(key);
    }
}

template <typename Record, std::size_t N>
void writeTexts(const Record& record, const TextMember<Record> (&members)[N],
                api::JsonObjectWriter& w) {
    for (const auto& [key, member] : members) {
        w.required(key, record.*member);
    }
}

}  // namespace

std::optional<OrganizationItemType> UserOrganizationItem::organizationItemType() const {
    return api::enumFromRaw<OrganizationItemType>(itemType);
}

UserOrganizationItem UserOrganizationItem::read(const api::JsonObjectReader& r) {
    UserOrganizationItem item;
    readTexts(item, kItemTexts, r);
    return item;
}

void UserOrganizationItem::write(api::JsonObjectWriter& w) const {
    writeTexts(*this, kItemTexts, w);
}

UserOrganizationKey UserOrganizationKey::read(const api::JsonObjectReader& r) {
    UserOrganizationKey key;
    readTexts(key, kKeyTexts, r);
    key.items = r.required<std::vector<UserOrganizationItem>>("items");
    return key;
}

void UserOrganizationKey::write(api::JsonObjectWriter& w) const {
    writeTexts(*this, kKeyTexts, w);
    w.required("items", items);
}

}  // namespace cofferix
