/*
 * Converts a vault item's opened value between a JSON object and memory, with a text form for
 * logs. The three key texts are read through readSecretText into secret storage; the other members
 * go through the reader's own accessors. Reading and writing use the same key names, so a name
 * changed on one side must change on the other or written items no longer read.
 */
#include "lockers/records/FolderItemValue.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "lockers/records/Config.h"
#include "lockers/records/SecretMember.h"

namespace cofferix {

FolderItemValue::ItemKeys FolderItemValue::ItemKeys::read(const api::JsonObjectReader& r) {
    ItemKeys keys;
    keys.encryptionSecretKey = readSecretText(r, "container_encryption_secret_key");
    keys.signingSecretKey = readSecretText(r, "container_signing_secret_key");
    keys.volumeKey = readSecretText(r, "volume_key");
    return keys;
}

void FolderItemValue::ItemKeys::write(api::JsonObjectWriter& w) const {
    w.required("container_encryption_secret_key", std::string(encryptionSecretKey.text()));
    w.required("container_signing_secret_key", std::string(signingSecretKey.text()));
    w.required("volume_key", std::string(volumeKey.text()));
}

FolderItemValue FolderItemValue::read(const api::JsonObjectReader& r) {
    FolderItemValue value;
    value.name = r.optional<std::string>("name");
    value.id = r.required<std::string>("item_id");
    value.keys = r.required<ItemKeys>("keys");
    value.configVersion = r.optional<ConfigVersion>("config_version");
    value.cryptoVersion = readInt32(r, "crypto_version");
    value.shardUrlPath = r.optional<std::string>("shard_url");
    // An absent flag reads as false but write puts the member out regardless, so an item that came
    // without it gains "marked_for_deletion": false when written again.
    value.markedForDeletion = r.optional<bool>("marked_for_deletion").value_or(false);
    return value;
}

void FolderItemValue::write(api::JsonObjectWriter& w) const {
    w.optional("name", name);
    w.required("item_id", id);
    w.required("keys", keys);
    w.optional("config_version", configVersion);
    // Handed to the writer as a 64-bit integer; reading brings it back to 32 bits through
    // readInt32.
    w.required("crypto_version", static_cast<std::int64_t>(cryptoVersion));
    w.optional("shard_url", shardUrlPath);
    w.required("marked_for_deletion", markedForDeletion);
}

std::string FolderItemValue::debugDescription() const {
    std::string text = "FolderItemValue(id: " + id;
    text += ", name: " + name.value_or("none");
    text += ", config_version: " +
            (configVersion ? std::string(api::rawText(*configVersion)) : std::string("none"));
    text += ", crypto_version: " + std::to_string(cryptoVersion);
    text += ", shard_url: " + shardUrlPath.value_or("none");
    text += ", marked_for_deletion: " + std::string(markedForDeletion ? "true" : "false");
    // These are the lengths of the Base64 texts, not of the keys: a 32-byte key shows as 44 with
    // padding and 43 without.
    text += ", key lengths: " + std::to_string(keys.encryptionSecretKey.size()) + "/" +
            std::to_string(keys.signingSecretKey.size()) + "/" +
            std::to_string(keys.volumeKey.size()) + ")";
    return text;
}

}  // namespace cofferix
