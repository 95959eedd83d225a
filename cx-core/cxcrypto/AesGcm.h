#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Hash.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-GCM at 128 and 256 bits, without additional data, with 16-byte tags. Every failure is a
// CryptoException (AesEncryptionFailed or AesDecryptionFailed, texts naming "128" or "256").
namespace cxcrypto::aesgcm {

using Tag = std::array<std::byte, 16>;

struct DataTagPair {
    std::vector<std::byte> data;
    Tag tag;
};

struct FinalizationResult {
    Tag tag;
    Sha1Digest sha1;  // of all plaintext consumed
};

struct EncryptionResult {
    std::vector<std::byte> data;
    Tag tag;
    Sha1Digest sha1;
};

// Owns one cipher context.
class AesWrapperBase {
public:
    AesWrapperBase(const AesWrapperBase&) = delete;
    AesWrapperBase& operator=(const AesWrapperBase&) = delete;

protected:
    AesWrapperBase();
    ~AesWrapperBase();
    static void freeCtx(EVP_CIPHER_CTX* context) noexcept;
    struct FreeCtx {
        void operator()(EVP_CIPHER_CTX* context) const noexcept { freeCtx(context); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, FreeCtx> m_context;
};

// One message, one thread. Also computes the SHA-1 of the plaintext on the way.
template <typename Key>
class AesEncWrapper : public AesWrapperBase {
public:
    AesEncWrapper(const Key& key, std::span<const std::byte> iv);

    // Chunks in order; their ciphertexts joined equal the one-shot ciphertext.
    std::vector<std::byte> encrypt(std::span<const std::byte> plain);
    // Into a buffer of the chunk's size.
    void encrypt(std::span<const std::byte> plain, std::span<std::byte> cipher);
    // Once, after the last chunk.
    FinalizationResult finalizeEncryption();

private:
    hash::HashCalculator<Sha1Digest> m_sha1;
};

template <typename Key>
class AesDecWrapper : public AesWrapperBase {
public:
    AesDecWrapper(const Key& key, std::span<const std::byte> iv);
    virtual ~AesDecWrapper();

    // Plaintext of the chunk, not yet authenticated.
    std::vector<std::byte> decrypt(std::span<const std::byte> cipher);
    void decrypt(std::span<const std::byte> cipher, std::span<std::byte> plain);
    // Returns only when the tag authenticates everything decrypted so far.
    virtual void finalizeDecryption(const Tag& tag);
};

extern template class AesEncWrapper<Aes128Key>;
extern template class AesEncWrapper<Aes256Key>;
extern template class AesDecWrapper<Aes128Key>;
extern template class AesDecWrapper<Aes256Key>;

// Chunks handed from a producer (a download) to the queue-to-stream decryption.
class ChunkQueue {
public:
    void push(std::vector<std::byte> chunk);
    std::optional<std::vector<std::byte>> tryPop();
    // Waits until a chunk is queued, at most for the timeout.
    void waitForChunk(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::deque<std::vector<std::byte>> m_chunks;
};

// One-shot forms.
EncryptionResult encrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                            std::span<const std::byte> plain);
EncryptionResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                            std::span<const std::byte> plain);
// The plaintext only once the tag authenticated it.
std::vector<std::byte> decrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                                  const DataTagPair& input);
std::vector<std::byte> decrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                                  const DataTagPair& input);

// File to file, in chunks of 16384 bytes. The output holds the ciphertext only (as long as the
// input); IV and tag are the caller's to keep. On any failure the output file is removed, so no
// partial ciphertext and no unauthenticated plaintext is left behind.
FinalizationResult encrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                              const std::filesystem::path& input,
                              const std::filesystem::path& output);
FinalizationResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                              const std::filesystem::path& input,
                              const std::filesystem::path& output);
// File to memory: the ciphertext, tag and SHA-1 of at most the first `maxBytes` bytes of the
// file (all of a shorter one), which a small file's upload sends without a staging copy. Room
// for `maxBytes` is made up front; the plaintext read is wiped before the call returns, after
// `inspect` (when given) has seen it. Raises AesEncryptionFailed when the file cannot be opened
// or read.
EncryptionResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                            const std::filesystem::path& input, std::size_t maxBytes,
                            const std::function<void(std::span<const std::byte>)>& inspect = {});
// The decryption returns the SHA-1 of the plaintext it wrote, so the file need not be read again.
Sha1Digest decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                      const std::filesystem::path& input, const std::filesystem::path& output);
Sha1Digest decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                      const std::filesystem::path& input, const std::filesystem::path& output);

// Stream to stream: the plaintext reaches the output before the tag is checked, so after a
// failure the caller must discard what was written.
void decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::ifstream input, std::ofstream output);
void decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::ifstream input, std::ofstream output);

// Queue to stream: consumes chunks in order until the producer's future is ready and the
// queue is empty; a failure of the producer is raised before any authentication. The producer
// must complete its future only after its last push, and must run on its own.
void decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::shared_ptr<ChunkQueue> queue, std::ofstream output,
                std::shared_future<void> producer);
void decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::shared_ptr<ChunkQueue> queue, std::ofstream output,
                std::shared_future<void> producer);

}  // namespace cxcrypto::aesgcm
