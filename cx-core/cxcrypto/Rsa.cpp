/*
 * Generates 2048-bit RSA pairs as PEM text and encrypts or decrypts short data with OAEP over
 * SHA-256, using OpenSSL's EVP interface. Each public function builds a temporary wrapper whose
 * constructor prepares an OpenSSL context, then calls perform() once; the key and context are
 * freed with the wrapper. For encryption and decryption the order is fixed: parse the PEM, create
 * the context, initialise the operation, then set the padding options. OpenSSL failures are thrown
 * with the reason taken from its error queue.
 */
#include "cxcrypto/Rsa.h"

#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string_view>

#include "cxcrypto/CryptoException.h"

namespace cxcrypto::rsa {
namespace {

using ErrorCodes = CryptoException::ErrorCodes;

// Takes the oldest entry off the calling thread's OpenSSL error queue, so it must run before
// another OpenSSL call can change that queue. A reason too long for the buffer is cut and still
// NUL-terminated.
[[noreturn]] void throwCryptoException(ErrorCodes code, std::string_view text) {
    char reason[256] = {};
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    throw CryptoException(code, fmt::format("{}. Reason: {}", text, reason));
}

// Declines every pass-phrase request, so an encrypted key fails instead of prompting.
int noPassphrase(char*, int, int, void*) {
    return 0;
}

// The deleters for the handles below. Each unique_ptr stores its deleter as a function pointer, so
// it has to be passed in whenever a handle is made, even an empty one.
struct RsaBaseWrapper {
    static void freePkey(EVP_PKEY* key) noexcept {
        if (key != nullptr) {
            EVP_PKEY_free(key);
        }
    }
    static void freePkeyCtx(EVP_PKEY_CTX* context) noexcept {
        if (context != nullptr) {
            EVP_PKEY_CTX_free(context);
        }
    }
    static void freeBio(BIO* bio) noexcept {
        if (bio != nullptr) {
            BIO_free(bio);
        }
    }
};

using Key = std::unique_ptr<EVP_PKEY, decltype(&RsaBaseWrapper::freePkey)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&RsaBaseWrapper::freePkeyCtx)>;
using Bio = std::unique_ptr<BIO, decltype(&RsaBaseWrapper::freeBio)>;

// Private key text passes through a buffer that is wiped when freed.
Bio newBio(bool secret) {
    // The handle is empty when allocation fails; callers test it before use.
    return Bio(BIO_new(secret ? BIO_s_secmem() : BIO_s_mem()), &RsaBaseWrapper::freeBio);
}

// Key and context, released context first; every failure carries the wrapper's code.
class RsaCryptoWrapper {
public:
    RsaCryptoWrapper(Key key, ErrorCodes code)
        : m_key(std::move(key)), m_context(nullptr, &RsaBaseWrapper::freePkeyCtx), m_code(code) {
        // A PEM text that could not be parsed arrives here as a null key. It gets no context, so
        // the throw below reports it, with the parser's error as the reason.
        m_context.reset(m_key ? EVP_PKEY_CTX_new(m_key.get(), nullptr) : nullptr);
        if (!m_context) {
            throwCryptoException(m_code, "Failed to create RSA context");
        }
    }

protected:
    // Called from the derived constructors after encrypt_init or decrypt_init, because OpenSSL
    // accepts these options only once the operation is chosen. Both directions share them: a
    // different digest on one side would make decryption fail. OAEP with SHA-256 costs 2 * 32 + 2
    // = 66 bytes, so a 2048-bit key, with blocks of 256 bytes, can carry at most 190.
    void setCommonOptions() {
        if (EVP_PKEY_CTX_set_rsa_padding(m_context.get(), RSA_PKCS1_OAEP_PADDING) <= 0) {
            throwCryptoException(m_code, "Failed to initialize RSA padding");
        }
        if (EVP_PKEY_CTX_set_rsa_oaep_md(m_context.get(), EVP_sha256()) <= 0) {
            throwCryptoException(m_code, "Failed to initialize RSA OAEP");
        }
        if (EVP_PKEY_CTX_set_rsa_mgf1_md(m_context.get(), EVP_sha256()) <= 0) {
            throwCryptoException(m_code, "Failed to initialize RSA MGF");
        }
    }

    // Declared before the context so that it is destroyed after it.
    Key m_key;
    KeyContext m_context;
    ErrorCodes m_code;
};

class RsaEncWrapper : public RsaCryptoWrapper {
public:
    explicit RsaEncWrapper(const RsaPublicKey& publicKey)
        : RsaCryptoWrapper(getKey(publicKey), CryptoException::RsaEncryptionFailed) {
        if (EVP_PKEY_encrypt_init(m_context.get()) <= 0) {
            throwCryptoException(m_code, "Failed to initialzie RSA encryption context");
        }
        setCommonOptions();
    }

    std::vector<std::byte> perform(std::span<const std::byte> data) {
        const auto* in = reinterpret_cast<const unsigned char*>(data.data());
        std::size_t size = 0;
        // With a null output OpenSSL only reports the size needed. The second call takes size as
        // the room available and sets it to the bytes written. OAEP is randomised, so equal data
        // gives different ciphertexts.
        if (EVP_PKEY_encrypt(m_context.get(), nullptr, &size, in, data.size()) <= 0) {
            throwCryptoException(m_code, "Failed to identify RSA ciphertext size");
        }
        std::vector<std::byte> out(size);
        if (EVP_PKEY_encrypt(m_context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                             in, data.size()) <= 0) {
            throwCryptoException(m_code, "Failed to encrypt RSA plaintext");
        }
        out.resize(size);
        return out;
    }

private:
    // Static, and naming its error code outright, because it runs while the base class is still
    // waiting for its arguments and m_code is not yet set.
    static Key getKey(const RsaPublicKey& publicKey) {
        Bio bio = newBio(false);
        if (!bio || BIO_write(bio.get(), publicKey.data(), static_cast<int>(publicKey.size())) !=
                        static_cast<int>(publicKey.size())) {
            throwCryptoException(CryptoException::RsaEncryptionFailed,
                                 "Failed to create BIO public key");
        }
        return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, &noPassphrase, nullptr),
                   &RsaBaseWrapper::freePkey);
    }
};

class RsaDecWrapper : public RsaCryptoWrapper {
public:
    explicit RsaDecWrapper(const std::vector<std::byte>& privateKeyPem)
        : RsaCryptoWrapper(getKey(privateKeyPem), CryptoException::RsaDecryptionFailed) {
        if (EVP_PKEY_decrypt_init(m_context.get()) <= 0) {
            throwCryptoException(m_code, "Failed to initialzie RSA decryption context");
        }
        setCommonOptions();
    }

    std::vector<std::byte> perform(std::span<const std::byte> cipher) {
        const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
        std::size_t size = 0;
        if (EVP_PKEY_decrypt(m_context.get(), nullptr, &size, in, cipher.size()) <= 0) {
            throwCryptoException(m_code, "Failed to determine the buffer length");
        }
        // The size reported first is an upper bound, the key's block size, since the real length
        // is known only after the padding is removed. For a 2048-bit key, 256 bytes are reserved
        // and a 32-byte message shrinks the vector to 32.
        std::vector<std::byte> out(size);
        if (EVP_PKEY_decrypt(m_context.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                             in, cipher.size()) <= 0) {
            // Clears whatever the failed call may have left in the buffer before the vector is
            // freed.
            OPENSSL_cleanse(out.data(), out.size());
            throwCryptoException(m_code, "Failed to decrypt RSA ciphertext");
        }
        out.resize(size);
        return out;
    }

private:
    static Key getKey(const std::vector<std::byte>& pem) {
        Bio bio = newBio(true);
        // An empty vector may have a null data pointer, so nothing is written for it. The read
        // below then finds no PEM and returns null, which the base constructor turns into an
        // exception.
        if (!bio ||
            (!pem.empty() && BIO_write(bio.get(), pem.data(), static_cast<int>(pem.size())) !=
                                 static_cast<int>(pem.size()))) {
            throwCryptoException(CryptoException::RsaDecryptionFailed,
                                 "Failed to create BIO private key");
        }
        return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr),
                   &RsaBaseWrapper::freePkey);
    }
};

// Takes over the BIO and frees it on return. The bytes are the PEM text without a terminating NUL;
// an empty BIO is treated as a failure.
std::vector<std::byte> bioToBytes(Bio bio) {
    const auto pending = BIO_pending(bio.get());
    std::vector<std::byte> bytes(pending > 0 ? static_cast<std::size_t>(pending) : 0);
    const int got =
        bytes.empty() ? 0 : BIO_read(bio.get(), bytes.data(), static_cast<int>(bytes.size()));
    if (got <= 0) {
        throw CryptoException(CryptoException::RsaKeyGenerationFailed, "Failed to read bio bytes");
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

class RsaKeygenWrapper {
public:
    // There is no key to start from, so the context is made from the algorithm's id instead of
    // through RsaCryptoWrapper.
    RsaKeygenWrapper()
        : m_context(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr), &RsaBaseWrapper::freePkeyCtx) {
        if (!m_context || EVP_PKEY_keygen_init(m_context.get()) <= 0) {
            throwCryptoException(kCode, "Failed to initialize key generator");
        }
        if (EVP_PKEY_CTX_set_rsa_keygen_bits(m_context.get(), 2048) <= 0) {
            throwCryptoException(kCode, "Failed to initialize key generator bits");
        }
    }

    RsaKeyPair perform() {
        EVP_PKEY* generated = nullptr;
        if (EVP_PKEY_keygen(m_context.get(), &generated) <= 0) {
            throwCryptoException(kCode, "Failed to generate RSA keys");
        }
        // Owned from here on, so the throws below release the generated key.
        const Key key(generated, &RsaBaseWrapper::freePkey);
        Bio privateBio = newBio(true);
        if (!privateBio) {
            throwCryptoException(kCode, "Failed to allocate storage for RSA private key");
        }
        // The null cipher and pass-phrase arguments produce unencrypted PKCS#8 PEM. RsaDecWrapper
        // can read it, whereas an encrypted key would fail there because noPassphrase supplies
        // nothing.
        if (PEM_write_bio_PKCS8PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                          nullptr) != 1) {
            throwCryptoException(kCode, "Failed to encode RSA private key in PEM format");
        }
        Bio publicBio = newBio(false);
        if (!publicBio) {
            throwCryptoException(kCode, "Failed to allocate storage for RSA public key");
        }
        // Writes the public key form that PEM_read_bio_PUBKEY expects in RsaEncWrapper.
        if (PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1) {
            throwCryptoException(kCode, "Failed to encode RSA public key in PEM format");
        }
        // The public half is finished first, so a failure there throws while the private text is
        // still only in the secure BIO and not yet in an ordinary vector.
        const std::vector<std::byte> publicPem = bioToBytes(std::move(publicBio));
        RsaKeyPair pair{RsaPublicKey::fromBytes(publicPem), {}};
        pair.privateKey = bioToBytes(std::move(privateBio));
        return pair;
    }

private:
    static constexpr ErrorCodes kCode = CryptoException::RsaKeyGenerationFailed;
    KeyContext m_context;
};

}  // namespace

RsaKeyPair generateKeys() {
    return RsaKeygenWrapper().perform();
}

std::vector<std::byte> encrypt(const RsaPublicKey& publicKey, std::span<const std::byte> data) {
    // Checked before the key is parsed, so oversized data gets this message even when the key is
    // unusable too. Data within the limit can still be too long for a small key, and then
    // perform() throws.
    if (data.size() > kMaxPlainSize) {
        throw CryptoException(
            CryptoException::RsaEncryptionFailed,
            fmt::format(
                "Encryption of data longer than {} bytes is not supported. Input data size: {}",
                kMaxPlainSize, data.size()));
    }
    return RsaEncWrapper(publicKey).perform(data);
}

std::vector<std::byte> decrypt(const std::vector<std::byte>& privateKeyPem,
                               std::span<const std::byte> cipher) {
    // The cipher's length is not checked here; one that does not fit the key fails inside
    // perform() with RsaDecryptionFailed.
    return RsaDecWrapper(privateKeyPem).perform(cipher);
}

}  // namespace cxcrypto::rsa
