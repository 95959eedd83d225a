#include "api/records/OrganizationItemKey.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

namespace {

template <typename Key>
auto members() {
    return std::to_array<std::pair<std::string_view, std::string Key::*>>({
        {"identity_key_id", &Key::identityKeyId},
        {"encrypted_item_private_key", &Key::encryptedItemPrivateKey},
        {"item_signature", &Key::itemSignature},
        {"sharer_signature", &Key::sharerSignature},
        {"dek_info", &Key::dekInfo},
        {"version", &Key::version},
        {"encrypted_secret_private_key", &Key::encryptedSecretPrivateKey},
        {"item_secret_signature", &Key::itemSecretSignature},
        {"secret_sharer_signature", &Key::secretSharerSignature},
        {"secret_signature", &Key::secretSignature},
        {"folder_id", &Key::folderId},
    });
}

}  // namespace

template <typename Form>
BasicOrganizationItemKey<Form> BasicOrganizationItemKey<Form>::read(const JsonObjectReader& r) {
    BasicOrganizationItemKey key;
    for (const auto& [name, member] : members<BasicOrganizationItemKey>()) {
        key.*member = r.required<std::string>(name);
    }
    return key;
}

template <typename Form>
void BasicOrganizationItemKey<Form>::write(JsonObjectWriter& w) const {
    for (const auto& [name, member] : members<BasicOrganizationItemKey>()) {
        w.required(name, this->*member);
    }
}

template struct BasicOrganizationItemKey<StrictForm>;
template struct BasicOrganizationItemKey<LenientForm>;

}  // namespace api
