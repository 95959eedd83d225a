// Streaming AES-256-GCM encryption of a 256 MiB file through the file API, against OpenSSL's
// raw AES-256-GCM over the same bytes in memory, in the same run. Prints both rates and their
// ratio (target: at least 0.7). The file API also computes the SHA-1 of the plaintext, so the
// raw rate of AES-GCM plus SHA-1 is printed too.
//
// Usage: cx_foundations_bench [folder on the disk to measure, default /var/tmp]

#include <openssl/evp.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "cxcrypto/AesGcm.h"

namespace {

constexpr std::size_t kFileSize = 256u << 20;
constexpr int kRounds = 3;

// Takes the shortest of the rounds, since other load on the machine and cold caches can only make
// a round slower.
double bestSeconds(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Encrypts plain into cipher, which must be at least as long, and hashes the plaintext along the
// way if asked. Creating and freeing the contexts falls within the measured time, and the tag and
// digest are computed but not kept.
void rawAesGcm(const cxcrypto::Aes256Key& key, const std::vector<std::byte>& iv,
               const std::vector<std::byte>& plain, std::vector<std::byte>& cipher, bool withSha1) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    // The key and IV are given in a second call because the IV length has to be set first: GCM
    // assumes 12 bytes, while main passes 16.
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr);
    EVP_EncryptInit_ex(context, nullptr, nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(sha, EVP_sha1(), nullptr);
    constexpr std::size_t kPiece = 1u << 20;
    // Each step takes a full piece with no shorter last one, so the size of plain must be a
    // multiple of 1 MiB; 256 MiB makes 256 steps.
    for (std::size_t at = 0; at < plain.size(); at += kPiece) {
        int written = 0;
        if (withSha1) {
            EVP_DigestUpdate(sha, plain.data() + at, kPiece);
        }
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(cipher.data() + at), &written,
                          reinterpret_cast<const unsigned char*>(plain.data() + at),
                          static_cast<int>(kPiece));
    }
    unsigned char tag[16];
    int written = 0;
    // GCM has no padding, so the final call writes no bytes and tag merely serves as a valid
    // pointer. The tag can be fetched only after this call.
    EVP_EncryptFinal_ex(context, tag, &written);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
    unsigned char digest[20];
    unsigned int length = 0;
    EVP_DigestFinal_ex(sha, digest, &length);
    EVP_MD_CTX_free(sha);
    EVP_CIPHER_CTX_free(context);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path base = argc > 1 ? argv[1] : "/var/tmp";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and afterwards
    // holds the folder's real name.
    std::string pattern = (base / "cx-aes-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;

    cxcrypto::Aes256Key key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::byte>(i);
    }
    const std::vector<std::byte> iv(16, std::byte{7});
    std::vector<std::byte> plain(kFileSize);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Repeatable bytes that look scattered: i = 0, 1, 2 give 0, 187, 119.
        plain[i] = static_cast<std::byte>(i * 2654435761u >> 13);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before
    // encrypt256 reads it.
    std::ofstream(dir / "plain", std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()),
               static_cast<std::streamsize>(plain.size()));
    std::vector<std::byte> cipher(kFileSize);

    const double raw = bestSeconds([&] { rawAesGcm(key, iv, plain, cipher, false); });
    const double rawSha1 = bestSeconds([&] { rawAesGcm(key, iv, plain, cipher, true); });
    const double file =
        bestSeconds([&] { cxcrypto::aesgcm::encrypt256(key, iv, dir / "plain", dir / "cipher"); });

    const double mib = static_cast<double>(kFileSize) / (1u << 20);
    std::printf("raw AES-256-GCM in memory:          %8.1f MiB/s\n", mib / raw);
    std::printf("raw AES-256-GCM + SHA-1 in memory:  %8.1f MiB/s\n", mib / rawSha1);
    std::printf("file API, 256 MiB file to file:     %8.1f MiB/s\n", mib / file);
    // These are times, so the ratio of the rates is the inverse: 0.10 s raw against 0.125 s
    // through files gives 0.80.
    std::printf("ratio file API / raw AES-256-GCM:   %8.2f (target 0.70)\n", raw / file);
    std::printf("ratio file API / raw AES-GCM+SHA-1: %8.2f\n", rawSha1 / file);

    std::error_code ignored;
    // The error code overload keeps a failed cleanup from throwing after the results are printed.
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
