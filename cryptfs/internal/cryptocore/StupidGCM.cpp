/*
 * Encrypts and decrypts with AES-256-GCM on pooled OpenSSL contexts. A pool gets its contexts from
 * newKeyedContext, which does the key expansion; SealTo and OpenTo take one, set the nonce, run
 * associated data, message and tag through it, and give it back. Two variants share this code: the
 * default one with 16-byte nonces and no empty messages, and the platform one with a chosen nonce
 * length and its own error texts. Misuse and library failures stop the process; only short input
 * and a failed tag come back as errors.
 */
#include "internal/cryptocore/StupidGCM.h"

#include <openssl/evp.h>

#include "internal/cryptocore/KeyMemory.h"
#include "internal/tlog/Log.h"

namespace cryptfs::stupidgcm {

namespace {

// EVP lengths are ints, so a length has to fit into one.
int intLen(size_t n) {
    return static_cast<int>(n);
}

void checkLen(int got, size_t want) {
    if (got != intLen(want)) {
        tlog::Fatal("Unexpected length {}", got);
    }
}

// A context keyed for one direction; the key schedule is made on pages left out of core dumps.
EVP_CIPHER_CTX* newKeyedContext(const SecretBytes& key, size_t nonceLen, bool encrypt) {
    cryptocore::KeyMemoryScope keyMemory;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) {
        tlog::Fatal("EVP_CIPHER_CTX_new failed");
    }
    const int enc = encrypt ? 1 : 0;
    // Set-up takes three steps because the nonce length can be changed only once the cipher is
    // chosen, and must be in place before a nonce is set.
    if (EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1) {
        tlog::FatalLine(encrypt ? "EVP_EncryptInit_ex I failed" : "EVP_DecryptInit_ex I failed");
    }
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, intLen(nonceLen), nullptr) != 1) {
        tlog::Fatal("EVP_CIPHER_CTX_ctrl EVP_CTRL_GCM_SET_IVLEN failed");
    }
    // A null cipher keeps the one chosen above. No nonce is given yet; each message brings its
    // own.
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, key.data(), nullptr, enc) != 1) {
        tlog::FatalLine(encrypt ? "EVP_EncryptInit_ex II failed" : "EVP_DecryptInit_ex II failed");
    }
    return ctx;
}

}  // namespace

StupidGCM::StupidGCM(ByteView key, bool forceDecode) : StupidGCM(key, forceDecode, IVLen, false) {}

// The pool functions read m_key and m_nonceLen when they run, not when they are created. That is
// why the body can check the key and store it after the pools are built.
StupidGCM::StupidGCM(ByteView key, bool forceDecode, size_t nonceLen, bool platform)
    : m_forceDecode(forceDecode),
      m_nonceLen(nonceLen),
      m_platform(platform),
      m_encPool([this] { return newKeyedContext(m_key, m_nonceLen, true); }),
      m_decPool([this] { return newKeyedContext(m_key, m_nonceLen, false); }) {
    if (key.size() != KeyLen) {
        tlog::Fatal("Only {}-byte keys are supported", KeyLen);
    }
    m_key = SecretBytes(key);
}

StupidGCM::~StupidGCM() = default;

std::unique_ptr<cryptocore::AEAD> StupidGCM::NewPlatform(ByteView key, size_t nonceLen) {
    if (nonceLen == 0) {
        tlog::Fatal("cipher: the nonce can't have zero length");
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<cryptocore::AEAD>(new StupidGCM(key, false, nonceLen, true));
}

void StupidGCM::SealTo(std::span<uint8_t> out, ByteView nonce, ByteView plaintext,
                       ByteView ad) const {
    if (nonce.size() != m_nonceLen) {
        tlog::Fatal("Only {}-byte IVs are supported", m_nonceLen);
    }
    if (plaintext.empty() && !m_platform) {
        tlog::Fatal("Zero-length input data is not supported");
    }
    // A wiped key has size 0 and is caught here, before a context is taken.
    if (m_key.size() != KeyLen) {
        tlog::Fatal("Wrong key length: {}. Key has been wiped?", m_key.size());
    }
    if (out.size() != plaintext.size() + TagLen) {
        tlog::Fatal("Seal: output of {} bytes for {} bytes of plaintext", out.size(),
                    plaintext.size());
    }
    // The context belongs to this call until Give, so parallel calls do not disturb each other's
    // state. Errors in between end the process, so no early return has to hand it back.
    EVP_CIPHER_CTX* ctx = m_encPool.Take();
    // Only the nonce changes; cipher and expanded key stay from the pool's set-up.
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) != 1) {
        tlog::Fatal("EVP_EncryptInit_ex II failed");
    }
    int n = 0;
    if (!ad.empty()) {
        // A null output marks the input as associated data, which must come before the message.
        if (EVP_EncryptUpdate(ctx, nullptr, &n, ad.data(), intLen(ad.size())) != 1) {
            tlog::Fatal("EVP_EncryptUpdate authData failed");
        }
        checkLen(n, ad.size());
    }
    n = 0;
    if (!plaintext.empty()) {
        if (EVP_EncryptUpdate(ctx, out.data(), &n, plaintext.data(), intLen(plaintext.size())) !=
            1) {
            tlog::Fatal("EVP_EncryptUpdate failed");
        }
    }
    checkLen(n, plaintext.size());
    // GCM does not pad, so the final step yields no bytes; it only completes the tag, which can be
    // read afterwards.
    uint8_t scratch[16];
    n = 0;
    if (EVP_EncryptFinal_ex(ctx, scratch, &n) != 1) {
        tlog::Fatal("EVP_EncryptFinal_ex failed");
    }
    checkLen(n, 0);
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagLen, out.data() + plaintext.size()) !=
        1) {
        tlog::Fatal("EVP_CIPHER_CTX_ctrl EVP_CTRL_GCM_GET_TAG failed");
    }
    m_encPool.Give(ctx);
}

Error StupidGCM::OpenTo(std::span<uint8_t> out, ByteView nonce, ByteView sealed,
                        ByteView ad) const {
    if (nonce.size() != m_nonceLen) {
        tlog::Fatal("Only {}-byte IVs are supported", m_nonceLen);
    }
    if (m_key.size() != KeyLen) {
        tlog::Fatal("Wrong key length: {}. Key has been wiped?", m_key.size());
    }
    // Exactly 16 bytes are a sealed empty message, which the platform variant accepts. The default
    // variant needs at least 17, matching its refusal to seal empty input.
    if (m_platform) {
        if (sealed.size() < TagLen) {
            return Error::Text("cipher: message authentication failed");
        }
    } else if (sealed.size() < TagLen + 1) {
        return Error::Text(
            fmt::format("stupidgcm: input data too short ({} bytes)", sealed.size()));
    }
    const size_t ctLen = sealed.size() - TagLen;
    if (out.size() != ctLen) {
        tlog::Fatal("Open: output of {} bytes for {} bytes of ciphertext", out.size(), ctLen);
    }
    EVP_CIPHER_CTX* ctx = m_decPool.Take();
    if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) != 1) {
        tlog::Fatal("EVP_DecryptInit_ex II failed");
    }
    // The library does not write the tag; the cast only satisfies the old prototype.
    auto* tag = const_cast<uint8_t*>(sealed.data() + ctLen);
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagLen, tag) != 1) {
        tlog::Fatal("EVP_CIPHER_CTX_ctrl failed");
    }
    int n = 0;
    if (!ad.empty()) {
        if (EVP_DecryptUpdate(ctx, nullptr, &n, ad.data(), intLen(ad.size())) != 1) {
            tlog::Fatal("EVP_DecryptUpdate authData failed");
        }
        checkLen(n, ad.size());
    }
    n = 0;
    if (ctLen > 0) {
        // Plaintext reaches out before the tag is verified, so its content counts as authentic
        // only when this method returns no error.
        if (EVP_DecryptUpdate(ctx, out.data(), &n, sealed.data(), intLen(ctLen)) != 1) {
            tlog::Fatal("EVP_DecryptUpdate failed");
        }
    }
    checkLen(n, ctLen);
    uint8_t scratch[16];
    n = 0;
    const bool authentic = EVP_DecryptFinal_ex(ctx, scratch, &n) == 1;
    checkLen(n, 0);
    // Given back after a mismatch too: the next call sets a new nonce, which starts a fresh
    // message.
    m_decPool.Give(ctx);
    if (authentic) {
        return {};
    }
    if (m_platform) {
        return Error::Text("cipher: message authentication failed");
    }
    return Error::Auth();
}

// The pooled contexts hold expanded forms of the key, so they are cleared along with the key copy.
// Later SealTo and OpenTo calls stop at the key length check.
void StupidGCM::Wipe() {
    m_encPool.Clear();
    m_decPool.Clear();
    m_key.Wipe();
}

}  // namespace cryptfs::stupidgcm
