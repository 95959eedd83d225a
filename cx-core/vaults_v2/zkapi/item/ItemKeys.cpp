/*
 * Opens an item link by link: the recipient's X25519 pair opens the item's private key, the item's
 * own pair opens the value key, and the value key opens the value. At each link that has a
 * signature, the signature is checked on the Base64 text before that text is decoded or opened.
 * get_item_key_from_json yields the key pair and decryptValue uses it, and the public value
 * functions are short combinations of the two. No state is kept between calls, so a failure at any
 * link leaves nothing half opened.
 */
#include "zkapi/item/ItemKeys.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cxcrypto/Helper.h"
#include "cxcrypto/Symmetric.h"
#include "cxexception/ZkApiException.h"
#include "cxjson/Keys.h"
#include "zkapi/Utils.h"
#include "zkapi/internal/SecretBytes.h"
#include "zkapi/internal/Signatures.h"

namespace zkapi::vaults_v2::item {
namespace {

namespace keys = cxjson::keys::item;
using cxcrypto::Ed25519PrivateKey;
using cxcrypto::Ed25519PublicKey;
using cxcrypto::ed25519::KeyPair;

using internal::decodePublicKey;
using internal::requireConsistent;
using internal::requireSignature;

// The X25519 pair of an item key pair, for opening what was sealed to the item.
cxcrypto::x25519::KeyPair boxPairOf(const KeyPair& pair) {
    // Ed25519 keys only sign, while a sealed box is opened with X25519 keys, so the private key is
    // converted. The public half is derived from that result, and pair.publicKey is not read here.
    return cxcrypto::x25519::fromPrivateKey(cxcrypto::ed25519::toX25519PrivateKey(pair.privateKey));
}

// The caller picks Key by what the box holds. A sealed box is 48 bytes longer than its content: a
// 64-byte Ed25519 private key comes from 112 bytes, a 32-byte value key from 80.
template <typename Key>
Key openSealed(const cxcrypto::x25519::KeyPair& recipient, std::string_view box_b64) {
    return internal::takeKey<Key>(
        cxcrypto::x25519::sealedBoxDecrypt(recipient, cxcrypto::helper::fromBase64(box_b64)));
}

// The public key that signed the item key for the identity.
Ed25519PublicKey sharerPublicKey(const identity::identity_data& identity,
                                 const nlohmann::json& item, const std::string& sharer,
                                 const known_peer_keys& peers) {
    // Decided before "keys" is read, so an own item needs no such list and no entry in it can
    // stand in for the identity's key.
    if (sharer == identity.identity_key_id) {
        return identity.keypair.publicKey;
    }
    const nlohmann::json list = get_json(item, keys::kKeysKey);
    if (!list.is_array()) {
        throw ZkApiException(ZkApiException::KeyNotFound, "Keys field is not an array");
    }
    // The first entry with the sharer's id decides and later duplicates are not looked at. An
    // entry whose id is missing or not a string is skipped; the is_string test must come before
    // get_ref, which throws on another type.
    for (const nlohmann::json& entry : list) {
        const auto id = entry.find(keys::kIdentityKeyIdKey);  // end() for a non-object
        if (id != entry.end() && id->is_string() && id->get_ref<const std::string&>() == sharer) {
            const Ed25519PublicKey listed = decodePublicKey(to_string(entry, keys::kPublicKeyKey));
            const auto known = peers.find(sharer);
            // A listed key that differs from the known one ends the search with an error instead
            // of trying the next entry. A sharer missing from `peers` passes this test.
            if (known != peers.end() && !(known->second == listed)) {
                internal::throwSignatureInvalid();
            }
            return listed;
        }
    }
    // An empty list ends here too.
    throw ZkApiException(ZkApiException::KeyNotFound,
                         "Identity key does not match any key in list");
}

}  // namespace

KeyPair decrypt_item_keypair(const cxcrypto::x25519::KeyPair& recipient,
                             std::string_view public_key_b64,
                             std::string_view encrypted_private_key_b64,
                             std::string_view signature_b64) {
    const Ed25519PublicKey publicKey = decodePublicKey(public_key_b64);
    // Checked on the text as given, before openSealed decodes it.
    requireSignature(publicKey, encrypted_private_key_b64, signature_b64);
    KeyPair pair{publicKey, openSealed<Ed25519PrivateKey>(recipient, encrypted_private_key_b64)};
    // Can run only after opening, since it needs the private half. The signature alone shows that
    // the holder of the given public key signed the text, not that the box contains the matching
    // private key.
    requireConsistent(pair);
    return pair;
}

item_keypair_and_value_key decrypt_item_keypair(const cxcrypto::x25519::KeyPair& recipient,
                                                std::string_view public_key_b64,
                                                std::string_view encrypted_private_key_b64,
                                                std::string_view signature_b64,
                                                std::string_view encrypted_value_key_b64) {
    KeyPair pair =
        decrypt_item_keypair(recipient, public_key_b64, encrypted_private_key_b64, signature_b64);
    // The value key is sealed to the item, not to `recipient`, so the item's pair has to be opened
    // first. No signature over the value key text is checked here; a caller that needs the key
    // tied to the item has to establish that itself, as the update path does with the current
    // value.
    cxcrypto::XChaCha20Key valueKey =
        openSealed<cxcrypto::XChaCha20Key>(boxPairOf(pair), encrypted_value_key_b64);
    return {pair, valueKey};
}

KeyPair get_item_key_from_json(const identity::identity_data& identity, const nlohmann::json& item,
                               const known_peer_keys& peers) {
    const nlohmann::json itemKey = get_json(item, keys::kItemKeyKey);
    const Ed25519PublicKey publicKey = decodePublicKey(to_string(item, keys::kPublicKeyKey));
    const std::string sharer = to_string(itemKey, keys::kSharerIdentityKeyIdKey);
    // Resolved before either signature is checked, so an unlisted sharer raises KeyNotFound even
    // when the signatures would fail as well.
    const Ed25519PublicKey sharerKey = sharerPublicKey(identity, item, sharer, peers);
    const std::string encrypted = to_string(itemKey, keys::kEncryptedItemPrivateKeyKey);
    // Both signatures cover the same text: the first is made with the item's key, the second with
    // the sharer's. Both must hold before the box is opened.
    requireSignature(publicKey, encrypted, to_string(itemKey, keys::kItemSignatureKey));
    requireSignature(sharerKey, encrypted, to_string(itemKey, keys::kSharerSignatureKey));
    KeyPair pair{publicKey,
                 openSealed<Ed25519PrivateKey>(identity.get_item_decryption_keypair(), encrypted)};
    requireConsistent(pair);
    return pair;
}

namespace {

// `decoded`, when given, is the item's "value" text decoded.
std::vector<std::byte> decryptValue(const KeyPair& keypair, const nlohmann::json& item,
                                    std::optional<std::vector<std::byte>> decoded) {
    const std::string& value = string_ref(item, keys::kValueKey);
    // The signature is checked on the item's text even when `decoded` is given, and the two are
    // not compared. The caller must therefore pass bytes decoded from this same text.
    requireSignature(keypair.publicKey, value, to_string(item, keys::kValueSignatureKey));
    const cxcrypto::XChaCha20Key valueKey = openSealed<cxcrypto::XChaCha20Key>(
        boxPairOf(keypair), to_string(item, keys::kEncryptedValueKeyKey));
    // Opened where it was decoded, then moved to the buffer's start: one buffer of the value's
    // size instead of two.
    std::vector<std::byte> message =
        decoded ? std::move(*decoded) : cxcrypto::helper::fromBase64(value);
    const auto plain = cxcrypto::xchacha20::decryptInPlace(valueKey, message);
    // `plain` is a view into `message`, so its size is taken before the bytes move, and the ranges
    // may overlap, which memmove allows and memcpy does not. If 100 plain bytes lay at offset 24,
    // they would move to 0..99, and 100..123 would still hold the last 24 of them.
    const std::size_t size = plain.size();
    std::memmove(message.data(), plain.data(), size);
    // What lies past the plain value now is a copy of its end: a locker's value holds its keys.
    cxcrypto::detail::secureZero(message.data() + size, message.size() - size);
    // Comes after the wipe, because bytes past the new size no longer belong to the vector's
    // elements. Shrinking does not reallocate, so no second copy of the plain value arises.
    message.resize(size);
    return message;
}

}  // namespace

std::vector<std::byte> get_decrypted_item_value(const KeyPair& keypair,
                                                const nlohmann::json& item) {
    return decryptValue(keypair, item, std::nullopt);
}

std::vector<std::byte> get_decrypted_item_value(const identity::identity_data& identity,
                                                const nlohmann::json& item,
                                                const known_peer_keys& peers) {
    return get_decrypted_item_value(get_item_key_from_json(identity, item, peers), item);
}

std::vector<std::byte> get_decrypted_folder_item_value(const identity::identity_data& identity,
                                                       const nlohmann::json& folder_item,
                                                       const nlohmann::json& item,
                                                       const known_peer_keys& peers) {
    // Only the key pair comes from `folder_item`. The value, its signature and the sealed value
    // key are read from `item`, whose own item key is not used.
    return get_decrypted_item_value(get_item_key_from_json(identity, folder_item, peers), item);
}

std::vector<std::byte> get_decrypted_folder_item_value(const identity::identity_data& identity,
                                                       const nlohmann::json& folder_item,
                                                       const nlohmann::json& item,
                                                       std::vector<std::byte> decoded_value) {
    // Called without peers, so a sharer other than the identity is taken as listed. The moved
    // buffer becomes the returned value.
    return decryptValue(get_item_key_from_json(identity, folder_item), item,
                        std::move(decoded_value));
}

}  // namespace zkapi::vaults_v2::item
