/*
 * Builds test identities from raw libsodium key pairs and turns them into the Base64 texts that
 * the identity code parses. personalIdentity and businessIdentity make fresh pairs, and data feeds
 * the results of input and b2bInput to identity_data::from_base64. encryptedInput makes the
 * password-protected form of a pair with libsodium calls instead.
 */
#include "support/Identities.h"

#include <sodium.h>

#include <stdexcept>

namespace vaultstest {

using namespace zkapi::vaults_v2::identity;

input_identity_data_b64 TestIdentity::input() const {
    return {kIdentityId, kIdentityKeyId, toB64(keys.publicKey), toB64(keys.secretKey)};
}

std::optional<input_b2b_data_b64> TestIdentity::b2bInput() const {
    // The pairs are filled either all together or only the first, so this one test also covers the
    // other three optionals, which are dereferenced below.
    if (!organization) {
        return std::nullopt;
    }
    return input_b2b_data_b64{kOrganizationKeyId,
                              toB64(organization->publicKey),
                              toB64(organizationSecret->publicKey),
                              kRootFolderId,
                              toB64(rootFolder->publicKey),
                              toB64(rootFolder->secretKey),
                              toB64(rootFolderSecret->publicKey),
                              toB64(rootFolderSecret->secretKey)};
}

identity_data TestIdentity::data() const {
    return identity_data::from_base64(input(), b2bInput());
}

TestIdentity personalIdentity() {
    return TestIdentity{newSigningPair()};
}

input_identity_data_encrypted encryptedInput(const RawPair& pair, const std::string& password,
                                             unsigned long long operations,
                                             std::size_t memoryBytes) {
    std::vector<unsigned char> salt(crypto_pwhash_SALTBYTES);
    randombytes_buf(salt.data(), salt.size());
    std::vector<unsigned char> key(32);
    if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt.data(),
                      operations, memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("crypto_pwhash");
    }
    // The signature covers the Base64 text of the encrypted key, not its raw bytes, so the text
    // has to exist first and go out unchanged.
    const std::string sealed = encryptXChaCha(key, pair.secretKey);
    return {kIdentityId,
            kIdentityKeyId,
            password,
            toB64(salt),
            toB64(pair.publicKey),
            sealed,
            sign(pair.secretKey, sealed)};
}

TestIdentity businessIdentity() {
    return TestIdentity{newSigningPair(), newSigningPair(), newSigningPair(), newSigningPair(),
                        newSigningPair()};
}

}  // namespace vaultstest
