/*
 * Derives subkeys through OpenSSL's EVP_KDF interface. hkdfDerive passes no salt, so under one
 * master key the label is what separates one key from another; two lengths under the same label
 * share their leading bytes.
 */
#include "internal/cryptocore/Hkdf.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "internal/cryptocore/KeyMemory.h"
#include "internal/tlog/Log.h"

namespace cryptfs::cryptocore {

SecretBytes HkdfSha256(ByteView ikm, ByteView salt, ByteView info, size_t length) {
    SecretBytes out(length);
    KeyMemoryScope keyMemory;  // the context copies the master key
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* ctx = kdf != nullptr ? EVP_KDF_CTX_new(kdf) : nullptr;
    // The context holds its own reference to the algorithm, and freeing null is allowed.
    EVP_KDF_free(kdf);
    char digest[] = "SHA256";
    // An empty span may carry a null pointer; this gives the zero-length parameter a valid
    // address.
    static const uint8_t none = 0;
    auto* ikmPtr = const_cast<uint8_t*>(ikm.empty() ? &none : ikm.data());
    auto* infoPtr = const_cast<uint8_t*>(info.empty() ? &none : info.data());
    // Room for digest, key, info, the optional salt and the end marker.
    OSSL_PARAM params[5];
    int p = 0;
    params[p++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[p++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikmPtr, ikm.size());
    params[p++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoPtr, info.size());
    if (!salt.empty()) {
        params[p++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()), salt.size());
    }
    params[p] = OSSL_PARAM_construct_end();
    // HKDF-SHA256 yields at most 255 * 32 = 8160 bytes; a larger length fails here and stops the
    // process below.
    const bool ok = ctx != nullptr && EVP_KDF_derive(ctx, out.data(), length, params) == 1;
    EVP_KDF_CTX_free(ctx);
    if (!ok) {
        tlog::Fatal("hkdfDerive: hkdf read failed, got {} bytes, error: {}", 0,
                    ERR_reason_error_string(ERR_get_error()) ?: "unknown");
    }
    return out;
}

SecretBytes hkdfDerive(ByteView masterKey, std::string_view label, size_t length) {
    return HkdfSha256(masterKey, {}, AsBytes(label), length);
}

}  // namespace cryptfs::cryptocore
