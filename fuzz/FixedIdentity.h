#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <span>

#include "cxcrypto/Helper.h"
#include "zkapi/identity/IdentityData.h"

namespace fuzzsupport {

// The identity of the item targets, made once from a fixed seed, so that seeds sealed to it
// open: identity key id "7c9e6679-7425-40de-944b-e07fc1f90ae7".
inline const zkapi::vaults_v2::identity::identity_data& fixedIdentity() {
    static const auto identity = [] {
        if (sodium_init() < 0) {
            __builtin_trap();
        }
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        seed.fill(0x5a);
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
        std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
        return zkapi::vaults_v2::identity::identity_data::from_base64(
            {"0f8fad5b-d9cb-469f-a165-70867728950e", "7c9e6679-7425-40de-944b-e07fc1f90ae7",
             cxcrypto::helper::toBase64(std::as_bytes(std::span(publicKey))),
             cxcrypto::helper::toBase64(std::as_bytes(std::span(secretKey)))},
            std::nullopt);
    }();
    return identity;
}

}  // namespace fuzzsupport
