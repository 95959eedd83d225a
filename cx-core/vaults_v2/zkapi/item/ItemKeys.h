#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Identity.h"
#include "zkapi/identity/IdentityData.h"

// Opening what the service returns: an item's key pair after the signatures that protect it
// are checked, and an item's value. Every signature is checked over the Base64 text exactly as
// received, and before anything is opened. Failures: ZkApiException SignatureValidationFailed,
// ParsingError (a missing member) and KeyNotFound (the sharer's key is not listed); the
// CryptoException of the decoders, sealed boxes and decryption. Pure functions, safe from any
// thread.
//
// Every key pair opened here is refused (SignatureValidationFailed) unless its public key is the
// public half of the private key that opened: a public key the service swapped in would
// otherwise check signatures the service made itself, and so a value it chose.
namespace zkapi::vaults_v2::item {

// The identity keys of other users that the caller already knows, by identity key id. A sharer
// named here must be listed with exactly this key; sharers not named here are taken as listed.
using known_peer_keys = std::map<std::string, cxcrypto::Ed25519PublicKey, std::less<>>;

struct item_keypair_and_value_key {
    cxcrypto::ed25519::KeyPair keypair;
    cxcrypto::XChaCha20Key value_key;
};

// The item signature is checked with the given public key over the encrypted private key text.
cxcrypto::ed25519::KeyPair decrypt_item_keypair(const cxcrypto::x25519::KeyPair& recipient,
                                                std::string_view public_key_b64,
                                                std::string_view encrypted_private_key_b64,
                                                std::string_view signature_b64);
// Also opens the value key with the key pair just opened.
item_keypair_and_value_key decrypt_item_keypair(const cxcrypto::x25519::KeyPair& recipient,
                                                std::string_view public_key_b64,
                                                std::string_view encrypted_private_key_b64,
                                                std::string_view signature_b64,
                                                std::string_view encrypted_value_key_b64);

// The item key's "item_signature" is checked with the item's "public_key", and its
// "sharer_signature" with the sharer's key: for the identity's own items (the sharer named is
// the identity's key id) always the identity's own public key, business identities included,
// never a key the service lists; for items shared by others the "keys" entry of that sharer,
// which must equal the peer's known key when `peers` names the sharer.
cxcrypto::ed25519::KeyPair get_item_key_from_json(const identity::identity_data& identity,
                                                  const nlohmann::json& item,
                                                  const known_peer_keys& peers = {});

// "value_signature" is checked with the key pair's public key before the value is decrypted.
std::vector<std::byte> get_decrypted_item_value(const cxcrypto::ed25519::KeyPair& keypair,
                                                const nlohmann::json& item);
std::vector<std::byte> get_decrypted_item_value(const identity::identity_data& identity,
                                                const nlohmann::json& item,
                                                const known_peer_keys& peers = {});
// The key pair comes from the folder item (a locker's tree item is sealed with its locker's).
std::vector<std::byte> get_decrypted_folder_item_value(const identity::identity_data& identity,
                                                       const nlohmann::json& folder_item,
                                                       const nlohmann::json& item,
                                                       const known_peer_keys& peers = {});
// The same for an item whose "value" text the caller already decoded into `decoded_value` (the
// signature is still checked on the text): a tree item's value is as large as the whole tree.
std::vector<std::byte> get_decrypted_folder_item_value(const identity::identity_data& identity,
                                                       const nlohmann::json& folder_item,
                                                       const nlohmann::json& item,
                                                       std::vector<std::byte> decoded_value);

}  // namespace zkapi::vaults_v2::item
