#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// libsodium's own calls, so that tests check the code's output independently of it.
namespace vaultstest {

struct RawPair {
    std::vector<unsigned char> publicKey;  // 32 bytes
    std::vector<unsigned char> secretKey;  // 64 bytes
};

RawPair newSigningPair();
std::string toB64(const std::vector<unsigned char>& bytes);
// Empty when the text is not strict padded standard Base64.
std::optional<std::vector<unsigned char>> fromB64(std::string_view text);
std::size_t decodedSize(std::string_view text);

bool verifies(const std::vector<unsigned char>& publicKey, std::string_view text,
              std::string_view signatureB64);
std::string sign(const std::vector<unsigned char>& secretKey, std::string_view text);
// Opens a sealed box for the X25519 form of an Ed25519 pair; empty when it does not open.
std::optional<std::vector<unsigned char>> openSealed(const RawPair& ed25519Pair,
                                                     std::string_view boxB64);
std::string sealFor(const std::vector<unsigned char>& ed25519PublicKey,
                    const std::vector<unsigned char>& message);
std::optional<std::vector<unsigned char>> decryptXChaCha(const std::vector<unsigned char>& key,
                                                         std::string_view messageB64);
std::string encryptXChaCha(const std::vector<unsigned char>& key,
                           const std::vector<unsigned char>& plain);

}  // namespace vaultstest
