#include "api/records/LockerItemKey.h"

#include "api/records/ItemKeyMembers.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

template <typename Form>
BasicLockerItemKey<Form>::BasicLockerItemKey(
    std::string identityKeyId, std::string encryptedItemPrivateKey, std::optional<Status> status,
    std::string itemSignature, std::string sharerSignature, std::string dekInfo,
    std::string version, std::optional<std::string> encryptedSecretPrivateKey,
    std::optional<std::string> itemSecretSignature,
    std::optional<std::string> secretSharerSignature, std::optional<std::string> secretSignature,
    std::optional<std::string> folderId, std::optional<std::string> email,
    std::optional<std::string> sharerEmail, std::optional<std::vector<Acl>> itemAcls,
    std::optional<std::string> updatedAt, std::optional<std::string> deletedAt)
    : identityKeyId(std::move(identityKeyId)),
      encryptedItemPrivateKey(std::move(encryptedItemPrivateKey)),
      status(std::move(status)),
      itemSignature(std::move(itemSignature)),
      sharerSignature(std::move(sharerSignature)),
      dekInfo(std::move(dekInfo)),
      version(std::move(version)),
      encryptedSecretPrivateKey(std::move(encryptedSecretPrivateKey)),
      itemSecretSignature(std::move(itemSecretSignature)),
      secretSharerSignature(std::move(secretSharerSignature)),
      secretSignature(std::move(secretSignature)),
      folderId(std::move(folderId)),
      email(std::move(email)),
      sharerEmail(std::move(sharerEmail)),
      itemAcls(std::move(itemAcls)),
      updatedAt(std::move(updatedAt)),
      deletedAt(std::move(deletedAt)) {}

template <typename Form>
BasicLockerItemKey<Form> BasicLockerItemKey<Form>::read(const JsonObjectReader& r) {
    using Text = std::optional<std::string>;
    BasicLockerItemKey key;
    for (const auto& [name, member] : detail::grantMembers<BasicLockerItemKey>()) {
        key.*member = r.required<std::string>(name);
    }
    key.status = r.optional<Status>("status");
    key.itemAcls = r.optional<std::vector<Acl>>("item_acls");
    for (const auto& [name, member] : detail::secretGrantMembers<BasicLockerItemKey, Text>()) {
        key.*member = r.optional<std::string>(name);
    }
    key.email = r.optional<std::string>("email");
    key.sharerEmail = r.optional<std::string>("sharer_email");
    key.updatedAt = r.optional<std::string>("updated_at");
    key.deletedAt = r.optional<std::string>("deleted_at");
    return key;
}

template <typename Form>
void BasicLockerItemKey<Form>::write(JsonObjectWriter& w) const {
    using Text = std::optional<std::string>;
    for (const auto& [name, member] : detail::grantMembers<BasicLockerItemKey>()) {
        w.required(name, this->*member);
    }
    w.optional("status", status);
    w.optional("item_acls", itemAcls);
    for (const auto& [name, member] : detail::secretGrantMembers<BasicLockerItemKey, Text>()) {
        w.optional(name, this->*member);
    }
    w.optional("email", email);
    w.optional("sharer_email", sharerEmail);
    w.optional("updated_at", updatedAt);
    w.optional("deleted_at", deletedAt);
}

template struct BasicLockerItemKey<StrictForm>;
template struct BasicLockerItemKey<LenientForm>;

}  // namespace api
