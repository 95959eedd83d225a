/*
 * Seals and opens messages with AES-SIV through the EVP interface. sivSealTo and sivOpenTo do the
 * work both for the free functions, which allocate their output, and for sivAead, which writes
 * into the caller's buffer. Each call builds its own Ctx, feeds the associated data one component
 * at a time, then passes the whole message in a single update. A wrong tag or a too short input is
 * returned as a failure, while library errors during set-up or sealing stop the process.
 */
#include "internal/cryptocore/SivAead.h"

#include <openssl/evp.h>

#include <cstring>

#include "internal/cryptocore/KeyMemory.h"
#include "internal/tlog/Log.h"

namespace cryptfs::siv_aead {

namespace {

constexpr size_t kTagLen = 16;

// SIV splits the key into a MAC half and a CTR half, so a 64-byte key selects AES-256. sivAead
// admits only that length; the shorter ones are reachable through SivSeal and SivOpen.
const char* cipherName(size_t keyLen) {
    switch (keyLen) {
        case 32:
            return "AES-128-SIV";
        case 48:
            return "AES-192-SIV";
        case 64:
            return "AES-256-SIV";
        default:
            tlog::Fatal("Key must be {} byte long (you passed {})", KeyLen, keyLen);
    }
}

struct Ctx {
    EVP_CIPHER* cipher = nullptr;
    EVP_CIPHER_CTX* ctx = nullptr;
    Ctx(ByteView key, bool encrypt) {
        // Lives until the constructor ends, so it covers the key set-up in the init call below.
        cryptocore::KeyMemoryScope keyMemory;
        cipher = EVP_CIPHER_fetch(nullptr, cipherName(key.size()), nullptr);
        ctx = EVP_CIPHER_CTX_new();
        if (cipher == nullptr || ctx == nullptr ||
            EVP_CipherInit_ex2(ctx, cipher, key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1) {
            tlog::Fatal("siv_aead: cipher set-up failed");
        }
    }
    ~Ctx() {
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(cipher);
    }
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;

    // Each call adds one component to the associated-data vector.
    void addAD(ByteView ad) {
        int n = 0;
        // A null output marks the input as associated data. Both the order and the split into
        // components enter the synthetic IV, so opening must repeat the vector used for sealing.
        if (EVP_CipherUpdate(ctx, nullptr, &n, ad.data(), static_cast<int>(ad.size())) != 1) {
            tlog::Fatal("siv_aead: associated data failed");
        }
    }
};

// The library needs a writable output even for an empty message.
uint8_t* outPtr(std::span<uint8_t> out, uint8_t* dummy) {
    return out.empty() ? dummy : out.data();
}

}  // namespace

static void sivSealTo(ByteView key, const std::vector<ByteView>& ads, ByteView plaintext,
                      std::span<uint8_t> out) {
    Ctx c(key, true);
    for (ByteView ad : ads) {
        c.addAD(ad);
    }
    uint8_t dummy[1];
    uint8_t zero[1] = {0};
    int n = 0;
    const uint8_t* in = plaintext.empty() ? zero : plaintext.data();
    // The tag goes in front: a 100-byte plaintext needs 116 bytes of output, with the ciphertext
    // from offset 16. The message must be one update because the IV is computed over all of it
    // before encryption starts.
    if (EVP_CipherUpdate(c.ctx, outPtr(out.subspan(kTagLen), dummy), &n, in,
                         static_cast<int>(plaintext.size())) != 1) {
        tlog::Fatal("siv_aead: encryption failed");
    }
    if (EVP_CipherFinal_ex(c.ctx, dummy, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_GET_TAG, kTagLen, out.data()) != 1) {
        tlog::Fatal("siv_aead: encryption failed");
    }
}

static bool sivOpenTo(ByteView key, const std::vector<ByteView>& ads, ByteView sealed,
                      std::span<uint8_t> out) {
    if (sealed.size() < kTagLen) {
        return false;
    }
    Ctx c(key, false);
    auto* tag = const_cast<uint8_t*>(sealed.data());
    // The tag is also the starting value for CTR, so it must be set before any ciphertext is
    // decrypted.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_TAG, kTagLen, tag) != 1) {
        tlog::Fatal("siv_aead: decryption set-up failed");
    }
    for (ByteView ad : ads) {
        c.addAD(ad);
    }
    uint8_t dummy[1];
    uint8_t zero[1] = {0};
    ByteView ct = sealed.subspan(kTagLen);
    int n = 0;
    const uint8_t* in = ct.empty() ? zero : ct.data();
    // The tag is checked by the update (the whole message is one call) or by the final.
    if (EVP_CipherUpdate(c.ctx, outPtr(out, dummy), &n, in, static_cast<int>(ct.size())) != 1) {
        return false;
    }
    return EVP_CipherFinal_ex(c.ctx, dummy, &n) == 1;
}

Bytes SivSeal(ByteView key, const std::vector<ByteView>& ads, ByteView plaintext) {
    Bytes out(plaintext.size() + kTagLen);
    sivSealTo(key, ads, plaintext, out);
    return out;
}

Result<Bytes> SivOpen(ByteView key, const std::vector<ByteView>& ads, ByteView sealed) {
    // Input shorter than a tag gets an empty buffer, since the subtraction would wrap around;
    // sivOpenTo then rejects it.
    Bytes out(sealed.size() >= kTagLen ? sealed.size() - kTagLen : 0);
    if (!sivOpenTo(key, ads, sealed, out)) {
        return {{}, Error::Text("siv: message authentication failed")};
    }
    return {std::move(out), {}};
}

sivAead::sivAead(ByteView key) {
    if (key.size() != KeyLen) {
        tlog::Fatal("Key must be {} byte long (you passed {})", KeyLen, key.size());
    }
    m_key = SecretBytes(key);
}

void sivAead::SealTo(std::span<uint8_t> out, ByteView nonce, ByteView plaintext,
                     ByteView ad) const {
    if (nonce.size() != 16) {
        tlog::Fatal("nonce must be 16 bytes long");
    }
    // Wipe leaves the key empty, so any later use stops here instead of running without a key.
    if (m_key.empty()) {
        tlog::Fatal("Key has been wiped?");
    }
    if (out.size() != plaintext.size() + kTagLen) {
        tlog::Fatal("siv_aead: output of {} bytes for {} bytes", out.size(), plaintext.size());
    }
    // The nonce must stay the last component, here and in OpenTo; swapping the two would make
    // existing messages fail authentication.
    sivSealTo(m_key.view(), {ad, nonce}, plaintext, out);
}

Error sivAead::OpenTo(std::span<uint8_t> out, ByteView nonce, ByteView sealed, ByteView ad) const {
    if (nonce.size() != 16) {
        tlog::Fatal("nonce must be 16 bytes long");
    }
    if (m_key.empty()) {
        tlog::Fatal("Key has been wiped?");
    }
    if (!sivOpenTo(m_key.view(), {ad, nonce}, sealed, out)) {
        return Error::Text("siv: message authentication failed");
    }
    return {};
}

}  // namespace cryptfs::siv_aead
