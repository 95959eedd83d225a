/*
 * Converts trust keys and their nested root folder record to and from JSON, using the same key
 * names in both directions.
 */
#include "api/records/IdentitiesTrustKeys.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

IdentitiesTrustKeysRootFolder IdentitiesTrustKeysRootFolder::read(const JsonObjectReader& r) {
    // The braces fill the members in declaration order. All three are strings, so a swapped pair
    // would still compile and put key texts in the wrong members.
    return {r.required<std::string>("public_key"), r.required<std::string>("item_id"),
            r.required<std::string>("secret_public_key")};
}

void IdentitiesTrustKeysRootFolder::write(JsonObjectWriter& w) const {
    w.required("public_key", publicKey);
    w.required("item_id", itemId);
    w.required("secret_public_key", secretPublicKey);
}

IdentitiesTrustKeysResponse IdentitiesTrustKeysResponse::read(const JsonObjectReader& r) {
    IdentitiesTrustKeysResponse keys;
    keys.publicKey = r.optional<std::string>("public_key");
    keys.identityKeyId = r.required<std::string>("identity_key_id");
    keys.email = r.required<std::string>("email");
    keys.version = r.required<std::string>("version");
    keys.dekInfo = r.required<std::string>("dek_info");
    // A missing or null root folder is accepted, but one that is present must be complete: without
    // its "item_id" the whole read throws, naming root_folder.item_id.
    keys.rootFolder = r.optional<IdentitiesTrustKeysRootFolder>("root_folder");
    return keys;
}

void IdentitiesTrustKeysResponse::write(JsonObjectWriter& w) const {
    w.optional("public_key", publicKey);
    w.required("identity_key_id", identityKeyId);
    w.required("email", email);
    w.required("version", version);
    w.required("dek_info", dekInfo);
    w.optional("root_folder", rootFolder);
}

}  // namespace api
