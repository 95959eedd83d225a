// One thread encrypts and decrypts 1 MiB buffers through the content format and, over the
// same buffers, through raw AES-256-GCM of the crypto library (one context keyed once, one
// 4096-byte message per block with a 16-byte nonce and 24 bytes of associated data), and
// prints the throughputs and their ratio.

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "internal/contentenc/ContentEnc.h"

using namespace cryptfs;

namespace {

constexpr size_t kBuf = 1 << 20;
constexpr size_t kBS = 4096;
constexpr size_t kBlocks = kBuf / kBS;

// MiB/s of one round of at least 30 ms.
double round(const std::function<void()>& oneBuffer) {
    const auto start = std::chrono::steady_clock::now();
    size_t buffers = 0;
    std::chrono::duration<double> elapsed{};
    do {
        oneBuffer();
        buffers++;
        elapsed = std::chrono::steady_clock::now() - start;
    } while (elapsed.count() < 0.03);
    return buffers / elapsed.count();
}

// Best MiB/s of each side over rounds that alternate between them, so that a busy machine
// slows both alike.
std::pair<double, double> compare(const std::function<void()>& ours,
                                  const std::function<void()>& raw) {
    double bestOurs = 0, bestRaw = 0;
    for (int i = 0; i < 40; i++) {
        bestOurs = std::max(bestOurs, round(ours));
        bestRaw = std::max(bestRaw, round(raw));
    }
    return {bestOurs, bestRaw};
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark: %s failed\n", what);
        std::exit(1);
    }
}

struct RawGcm {
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    explicit RawGcm(const uint8_t* key) {
        for (auto [ctx, e] : {std::pair{enc, 1}, std::pair{dec, 0}}) {
            check(EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, e) == 1 &&
                      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 16, nullptr) == 1 &&
                      EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nullptr, e) == 1,
                  "raw set-up");
        }
    }
    ~RawGcm() {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
    }
    // One block: out gets ciphertext then tag.
    void Seal(uint8_t* out, const uint8_t* in, const uint8_t* nonce, const uint8_t* ad) {
        int n = 0;
        EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, nonce);
        EVP_EncryptUpdate(enc, nullptr, &n, ad, 24);
        EVP_EncryptUpdate(enc, out, &n, in, kBS);
        EVP_EncryptFinal_ex(enc, out + kBS, &n);
        EVP_CIPHER_CTX_ctrl(enc, EVP_CTRL_GCM_GET_TAG, 16, out + kBS);
    }
    bool Open(uint8_t* out, const uint8_t* in, const uint8_t* nonce, const uint8_t* ad) {
        int n = 0;
        EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, nonce);
        EVP_CIPHER_CTX_ctrl(dec, EVP_CTRL_GCM_SET_TAG, 16, const_cast<uint8_t*>(in + kBS));
        EVP_DecryptUpdate(dec, nullptr, &n, ad, 24);
        EVP_DecryptUpdate(dec, out, &n, in, kBS);
        return EVP_DecryptFinal_ex(dec, out + kBS, &n) == 1;
    }
};

}  // namespace

int main() {
    const Bytes key = cryptocore::RandBytes(32);
    auto [core, err] =
        cryptocore::CryptoCore::New(key, cryptocore::BackendEvpGcm, 128, true, false);
    check(err.ok(), "crypto core");
    contentenc::ContentEnc ce(*core, contentenc::DefaultBS, false);
    const Bytes id = cryptocore::RandBytes(16);
    const Bytes plain = cryptocore::RandBytes(kBuf);
    std::vector<ByteView> blocks;
    for (size_t i = 0; i < kBlocks; i++) {
        blocks.push_back(ByteView(plain).subspan(i * kBS, kBS));
    }

    // Content format, one thread: every block sealed behind a fresh nonce.
    auto encOursFn = [&] {
        for (size_t i = 0; i < kBlocks; i++) {
            ce.cBlockPool.Put(ce.EncryptBlock(blocks[i], i, id));
        }
    };

    // The cipher image of the buffer, read back in requests of the largest FUSE read.
    Bytes cipher;
    for (size_t i = 0; i < kBlocks; i++) {
        Bytes c = ce.EncryptBlock(blocks[i], i, id);
        cipher.insert(cipher.end(), c.begin(), c.end());
    }
    const size_t reqBlocks = contentenc::MAX_KERNEL_WRITE / kBS;
    const size_t reqCipher = reqBlocks * ce.CipherBS();
    auto decOursFn = [&] {
        for (size_t off = 0; off < cipher.size(); off += reqCipher) {
            auto r =
                ce.DecryptBlocks(ByteView(cipher).subspan(off, reqCipher), off / ce.CipherBS(), id);
            check(r.err.ok() && r.value.size() == reqBlocks * kBS, "decryption");
            ce.PReqPool.Put(std::move(r.value));
        }
    };

    // The write path as the file handle drives it: 128 KiB requests, two groups.
    auto encRequestsFn = [&] {
        for (size_t first = 0; first < kBlocks; first += reqBlocks) {
            std::vector<ByteView> req(blocks.begin() + first, blocks.begin() + first + reqBlocks);
            ce.CReqPool.Put(ce.EncryptBlocks(req, first, id));
        }
    };

    // Raw AES-256-GCM over the same buffers.
    const SecretBytes rawKey(cryptocore::RandBytes(32));
    RawGcm raw(rawKey.data());
    const Bytes nonces = cryptocore::RandBytes(16 * kBlocks);
    const Bytes ad(24, 1);
    Bytes rawCipher(kBlocks * (kBS + 16));
    Bytes rawPlain(kBuf + 16);
    auto encRawFn = [&] {
        for (size_t i = 0; i < kBlocks; i++) {
            raw.Seal(&rawCipher[i * (kBS + 16)], &plain[i * kBS], &nonces[i * 16], ad.data());
        }
    };
    encRawFn();
    auto decRawFn = [&] {
        for (size_t i = 0; i < kBlocks; i++) {
            check(raw.Open(&rawPlain[i * kBS], &rawCipher[i * (kBS + 16)], &nonces[i * 16],
                           ad.data()),
                  "raw decryption");
        }
    };
    decRawFn();
    check(std::memcmp(rawPlain.data(), plain.data(), kBuf) == 0, "raw round trip");

    const auto [encOurs, encRaw] = compare(encOursFn, encRawFn);
    const auto [decOurs, decRaw] = compare(decOursFn, decRawFn);
    const auto [encRequests, encRaw2] = compare(encRequestsFn, encRawFn);

    std::printf(
        "content encryption, 1 thread:  %8.1f MiB/s   raw AES-256-GCM %8.1f MiB/s   "
        "ratio %.2f\n",
        encOurs, encRaw, encOurs / encRaw);
    std::printf(
        "content decryption, 1 thread:  %8.1f MiB/s   raw AES-256-GCM %8.1f MiB/s   "
        "ratio %.2f\n",
        decOurs, decRaw, decOurs / decRaw);
    std::printf("128 KiB write requests, up to 2 threads: %8.1f MiB/s   raw 1 thread %8.1f MiB/s\n",
                encRequests, encRaw2);
    core->Wipe();
    return 0;
}
