/*
 * Builds an identity from Base64 texts or from a password-encrypted secret key, and hands out the
 * X25519 keys that item keys are sealed to and opened with. Both builders decode the organisation
 * data first, then obtain the Ed25519 pair and accept it only if its halves belong together. The
 * four getters pick the organisation root folder's pair or the identity's own and convert it on
 * demand. Converted public keys are shared by all threads through a small cache guarded by a
 * mutex.
 */
#include "zkapi/identity/IdentityData.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "cxcrypto/Helper.h"
#include "cxexception/ZkApiException.h"
#include "zkapi/internal/SecretBytes.h"
#include "zkapi/internal/Signatures.h"

namespace zkapi::vaults_v2::identity {
namespace {

using cxcrypto::Ed25519PrivateKey;
using cxcrypto::Ed25519PublicKey;
using cxcrypto::ed25519::KeyPair;

using internal::decodePublicKey;

using internal::requireConsistent;

// The X25519 form of a public key costs a point decompression and a subgroup check, about as
// much as a signature check; every item read needs that of the same identity key. Public data
// only: no secret is kept here.
cxcrypto::X25519PublicKey x25519PublicOf(const Ed25519PublicKey& publicKey) {
    using Entry = std::pair<Ed25519PublicKey, cxcrypto::X25519PublicKey>;
    // Guards the cache below; both are shared by the whole process, so each access to the array
    // has to hold this lock.
    static std::mutex mutex;
    static std::array<std::optional<Entry>, 8> recent;  // most recently used first
    {
        const std::lock_guard lock(mutex);
        // Unused slots are empty optionals and never match.
        const auto hit = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) {
            return entry && entry->first == publicKey;
        });
        if (hit != recent.end()) {
            // Moves the hit to the front and shifts the entries before it back by one: a hit at
            // index 2 turns a, b, c, d into c, a, b, d. The result is copied out while the lock is
            // still held.
            std::rotate(recent.begin(), hit, hit + 1);
            return recent.front()->second;
        }
    }
    // Converted without the lock, so a slow conversion does not block other threads. Two threads
    // missing on the same key may both insert it, which costs a slot but yields the same value. If
    // the conversion throws, nothing is cached.
    const cxcrypto::X25519PublicKey converted = cxcrypto::ed25519::toX25519PublicKey(publicKey);
    const std::lock_guard lock(mutex);
    // Brings the last entry, the least recently used or a still empty slot, to the front, where it
    // is overwritten. With eight keys held, a ninth pushes out the one unused for longest.
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = Entry{publicKey, converted};
    return converted;
}

cxcrypto::x25519::KeyPair x25519PairOf(const KeyPair& pair) {
    // The private half is converted afresh on each call and never enters the cache.
    return {x25519PublicOf(pair.publicKey), cxcrypto::ed25519::toX25519PrivateKey(pair.privateKey)};
}

// Decodes the organisation data first, when given, and clears its secret texts.
std::optional<b2b_data> decodeOrganisation(std::optional<input_b2b_data_b64>& b2b) {
    if (!b2b) {
        return std::nullopt;
    }
    // Clears the caller's own strings once the result is built or decoding throws, so the same
    // input cannot be decoded a second time.
    const internal::WipedTexts secrets{&b2b->root_folder_private_key_b64,
                                       &b2b->root_folder_secret_private_key_b64};
    return b2b_data::from_base64(*b2b);
}

}  // namespace

b2b_data b2b_data::from_base64(const input_b2b_data_b64& input) {
    return b2b_data{
        input.organization_key_id,
        decodePublicKey(input.organization_public_key_b64),
        decodePublicKey(input.organization_secret_public_key_b64),
        input.root_folder_id,
        KeyPair::fromBase64(input.root_folder_public_key_b64, input.root_folder_private_key_b64),
        KeyPair::fromBase64(input.root_folder_secret_public_key_b64,
                            input.root_folder_secret_private_key_b64),
    };
}

identity_data identity_data::from_base64(input_identity_data_b64 input,
                                         std::optional<input_b2b_data_b64> b2b) {
    // Set up before anything can throw, so the private key text is cleared even when the
    // organisation data fails to decode.
    const internal::WipedTexts secrets{&input.private_key_b64};
    std::optional<b2b_data> organisation = decodeOrganisation(b2b);
    KeyPair pair = KeyPair::fromBase64(input.public_key_b64, input.private_key_b64);
    requireConsistent(pair);
    return identity_data{pair, std::move(input.identity_id), std::move(input.identity_key_id),
                         std::move(organisation)};
}

identity_data identity_data::from_encrypted(input_identity_data_encrypted input,
                                            std::optional<input_b2b_data_b64> b2b,
                                            cxcrypto::argon2id::Cost cost) {
    // The password has to stay intact until the key derivation below is done; it is cleared on
    // return or on a throw.
    const internal::WipedTexts secrets{&input.master_password};
    std::optional<b2b_data> organisation = decodeOrganisation(b2b);
    KeyPair pair = decrypt_and_validate_identity_keypair(
        input.master_password, input.salt_b64, input.public_key_b64,
        input.encrypted_private_key_b64, input.private_signature_b64, cost);
    return identity_data{pair, std::move(input.identity_id), std::move(input.identity_key_id),
                         std::move(organisation)};
}

const KeyPair& identity_data::itemKeypair() const {
    // Returns a reference into this object, so it must not outlive it. The public and private
    // getters both choose through here, which keeps sealing and opening on the same pair.
    return b2b ? b2b->root_folder_keypair : keypair;
}

const KeyPair& identity_data::secretKeypair() const {
    return b2b ? b2b->root_folder_secret_keypair : keypair;
}

cxcrypto::X25519PublicKey identity_data::get_item_encryption_key() const {
    return x25519PublicOf(itemKeypair().publicKey);
}

cxcrypto::X25519PublicKey identity_data::get_secret_encryption_key() const {
    return x25519PublicOf(secretKeypair().publicKey);
}

cxcrypto::x25519::KeyPair identity_data::get_item_decryption_keypair() const {
    return x25519PairOf(itemKeypair());
}

cxcrypto::x25519::KeyPair identity_data::get_secret_decryption_keypair() const {
    return x25519PairOf(secretKeypair());
}

KeyPair decrypt_and_validate_identity_keypair(std::string_view master_password,
                                              std::string_view salt_b64,
                                              std::string_view public_key_b64,
                                              std::string_view encrypted_private_key_b64,
                                              std::string_view private_signature_b64,
                                              cxcrypto::argon2id::Cost cost) {
    const Ed25519PublicKey publicKey = decodePublicKey(public_key_b64);
    // The signature covers the Base64 text, not the decoded bytes, so the text must be passed on
    // unchanged.
    internal::requireSignature(publicKey, encrypted_private_key_b64, private_signature_b64);
    const cxcrypto::Argon2Salt salt(
        cxcrypto::helper::fromBase64<cxcrypto::Argon2Salt::Array>(salt_b64));
    const cxcrypto::XChaCha20Key key = cxcrypto::argon2id::derive(master_password, salt, cost);
    const auto encrypted = cxcrypto::helper::fromBase64(encrypted_private_key_b64);
    // takeKey clears the decrypted bytes once they are copied into the key type, also when their
    // length is refused.
    KeyPair pair{publicKey, internal::takeKey<Ed25519PrivateKey>(
                                cxcrypto::xchacha20::decrypt(key, encrypted))};
    // The signature above vouches for the encrypted text only; this ties the decrypted secret key
    // to the public key.
    requireConsistent(pair);
    return pair;
}

}  // namespace zkapi::vaults_v2::identity
