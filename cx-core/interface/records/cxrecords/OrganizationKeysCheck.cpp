/*
 * Checks a member's organisation keys before use, in text or byte form, and throws on the first
 * problem. Both overloads decode the keys and then test that each root folder private key belongs
 * to its public key. The text form first asks that no value is empty, and the byte form ends by
 * parsing the two ids as UUIDs.
 */
#include "cxrecords/OrganizationKeysCheck.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "cxexception/CxCoreException.h"
#include "cxuuid/Uuid.h"

namespace cxcore {
namespace {

using cxcrypto::Ed25519PrivateKey;
using cxcrypto::Ed25519PublicKey;

constexpr std::string_view kB2bKeysMissing = "B2B keys not provided when user set B2B mode";

// Local to this file and with the same signature as the function in CoreError.h; including that
// header here would make the calls ambiguous.
[[noreturn]] void throwInvalidFormat(std::string_view label, std::string_view reason) {
    throw CxCoreException(
        CxCoreException::InvalidInputUUID,
        "Invalid format of " + std::string(label) + " input. Reason: " + std::string(reason));
}

void requireMatchingPair(const cxcrypto::ed25519::KeyPair& pair, std::string_view label,
                         std::string_view publicLabel) {
    // Two well-formed keys may still come from different pairs. Such a root folder key gives
    // "Invalid format of root folder private key input. Reason: it does not belong to the root
    // folder public key".
    if (!pair.isConsistent()) {
        throwInvalidFormat(label, "it does not belong to the " + std::string(publicLabel));
    }
}

void requireUuid(std::string_view text, std::string_view label) {
    // Only the parse result's success matters. The parser's own message becomes the reason, so the
    // caller learns which id was wrong as well as why.
    try {
        (void)cxuuid::fromString(text);
    } catch (const cxexception::CxException& e) {
        throwInvalidFormat(label, e.what());
    }
}

// Both overloads return a view without copying, valid only while the argument lives.
std::span<const std::byte> asBytes(const std::vector<std::uint8_t>& bytes) {
    return std::as_bytes(std::span(bytes));
}

std::span<const std::byte> asBytes(const SecretBytes& bytes) {
    return std::as_bytes(bytes.bytes());
}

}  // namespace

void checkOrganizationKeys(const B2bB64Data& keys) {
    // Views into keys, not copies. The size must equal the number of entries: with fewer than 8,
    // the rest would be empty views and every call would throw.
    const std::array<std::string_view, 8> texts{
        keys.organizationKeyId,
        keys.organizationPublicKeyB64,
        keys.organizationSecretPublicKeyB64,
        keys.rootFolderId,
        keys.rootFolderPublicKeyB64,
        keys.rootFolderPrivateKeyB64.text(),
        keys.rootFolderSecretPublicKeyB64,
        keys.rootFolderSecretPrivateKeyB64.text(),
    };
    // Runs before any decoding, so a missing value is reported as B2BKeysNotProvided and not as a
    // malformed key.
    for (const auto text : texts) {
        if (text.empty()) {
            throw CxCoreException(CxCoreException::B2BKeysNotProvided,
                                  std::string(kB2bKeysMissing));
        }
    }
    (void)cxcrypto::helper::fromBase64<Ed25519PublicKey::Array>(keys.organizationPublicKeyB64);
    (void)cxcrypto::helper::fromBase64<Ed25519PublicKey::Array>(
        keys.organizationSecretPublicKeyB64);
    const auto rootFolder = cxcrypto::ed25519::KeyPair::fromBase64(
        keys.rootFolderPublicKeyB64, keys.rootFolderPrivateKeyB64.text());
    const auto rootFolderSecret = cxcrypto::ed25519::KeyPair::fromBase64(
        keys.rootFolderSecretPublicKeyB64, keys.rootFolderSecretPrivateKeyB64.text());
    requireMatchingPair(rootFolder, "root folder private key", "root folder public key");
    requireMatchingPair(rootFolderSecret, "root folder secret private key",
                        "root folder secret public key");
}

void checkOrganizationKeys(const B2bData& keys) {
    (void)Ed25519PublicKey::fromBytes(asBytes(keys.organizationPublicKey));
    (void)Ed25519PublicKey::fromBytes(asBytes(keys.organizationSecretPublicKey));
    // Starts without keys; both halves must be assigned before requireMatchingPair.
    cxcrypto::ed25519::KeyPair rootFolder;
    rootFolder.publicKey = Ed25519PublicKey::fromBytes(asBytes(keys.rootFolderPublicKey));
    rootFolder.privateKey = Ed25519PrivateKey::fromBytes(asBytes(keys.rootFolderPrivateKey));
    cxcrypto::ed25519::KeyPair rootFolderSecret;
    rootFolderSecret.publicKey =
        Ed25519PublicKey::fromBytes(asBytes(keys.rootFolderSecretPublicKey));
    rootFolderSecret.privateKey =
        Ed25519PrivateKey::fromBytes(asBytes(keys.rootFolderSecretPrivateKey));
    requireMatchingPair(rootFolder, "root folder private key", "root folder public key");
    requireMatchingPair(rootFolderSecret, "root folder secret private key",
                        "root folder secret public key");
    // The ids come last, so a bad key is reported ahead of a bad id.
    requireUuid(keys.organizationKeyId, "organization key id");
    requireUuid(keys.rootFolderId, "root folder id");
}

}  // namespace cxcore
