// Opening an item's keys and value from the service's item record, for the fixed identity. An
// item opens whole, or is refused with a core error: a key pair handed out is the item's own
// (its public half is the record's public key and belongs to its secret half).

#include "zkapi/item/ItemKeys.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FixedIdentity.h"
#include "Invariant.h"
#include "zkapi/Utils.h"

namespace {

using fuzzsupport::accepted;
using fuzzsupport::require;
namespace zitem = zkapi::vaults_v2::item;

std::string text(const nlohmann::json& json, const char* key) {
    const auto member = json.is_object() ? json.find(key) : json.end();
    return member != json.end() && member->is_string() ? member->get<std::string>() : "";
}

void requireItemsOwn(const cxcrypto::ed25519::KeyPair& pair, const std::string& publicKey) {
    require(cxcrypto::helper::toBase64(std::as_bytes(pair.publicKey.span())) == publicKey,
            "an opened key pair has the item's public key");
    require(pair.isConsistent(), "an opened key pair is whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto item = nlohmann::json::parse(data, data + size, nullptr, false);
    if (item.is_discarded()) {
        return 0;
    }
    const auto& identity = fuzzsupport::fixedIdentity();
    const std::string publicKey = text(item, "public_key");

    cxcrypto::ed25519::KeyPair pair;
    if (accepted([&] { pair = zitem::get_item_key_from_json(identity, item); })) {
        requireItemsOwn(pair, publicKey);
        accepted([&] { (void)zitem::get_decrypted_item_value(pair, item); });
    }
    accepted([&] { (void)zitem::get_decrypted_item_value(identity, item); });
    accepted([&] { (void)zitem::get_decrypted_folder_item_value(identity, item, item); });

    // The same record through the text form of the key opening.
    const auto itemKey =
        item.is_object() ? item.value("item_key", nlohmann::json()) : nlohmann::json();
    const auto recipient = identity.get_item_decryption_keypair();
    if (accepted([&] {
            pair = zitem::decrypt_item_keypair(recipient, publicKey,
                                               text(itemKey, "encrypted_item_private_key"),
                                               text(itemKey, "item_signature"));
        })) {
        requireItemsOwn(pair, publicKey);
    }
    zitem::item_keypair_and_value_key opened{};
    if (accepted([&] {
            opened = zitem::decrypt_item_keypair(
                recipient, publicKey, text(itemKey, "encrypted_item_private_key"),
                text(itemKey, "item_signature"), text(item, "encrypted_value_key"));
        })) {
        requireItemsOwn(opened.keypair, publicKey);
    }
    return 0;
}
