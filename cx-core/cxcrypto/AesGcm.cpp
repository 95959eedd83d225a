/*
 * Encrypts and decrypts with AES-GCM under 128-bit and 256-bit keys, for buffers, files, streams
 * and a queue of chunks filled by another thread. The public functions only pick an overload;
 * templates on the key type do the work by driving AesEncWrapper or AesDecWrapper. A wrapper holds
 * one OpenSSL context and has a fixed order of use: construction with key and IV, then the data in
 * sequence, then one finalization. Encryption also hashes the plaintext and ends with the tag,
 * while decryption checks the tag last, so plaintext handed out before that is not yet
 * authenticated.
 */
#include "cxcrypto/AesGcm.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>

#include "cxcrypto/CryptoException.h"

namespace cxcrypto::aesgcm {
namespace {

// Files and streams pass through buffers of this size, so memory use does not grow with the file.
constexpr std::size_t kChunkSize = 16384;
// The cipher interface counts in int; larger buffers go through in pieces.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// Ties a key type to its OpenSSL cipher and to the number shown in messages. The general template
// has no definition, so another key type does not compile.
template <typename Key>
struct Cipher;

template <>
struct Cipher<Aes128Key> {
    static const EVP_CIPHER* get() { return EVP_aes_128_gcm(); }
    static constexpr const char* kBits = "128";
};

template <>
struct Cipher<Aes256Key> {
    static const EVP_CIPHER* get() { return EVP_aes_256_gcm(); }
    static constexpr const char* kBits = "256";
};

enum class Direction { encryption, decryption };

CryptoException::ErrorCodes codeOf(Direction direction) {
    return direction == Direction::encryption ? CryptoException::AesEncryptionFailed
                                              : CryptoException::AesDecryptionFailed;
}

const char* nameOf(Direction direction) {
    return direction == Direction::encryption ? "encryption" : "decryption";
}

template <typename Key>
[[noreturn]] void fail(Direction direction, std::string_view format) {
    // The text holds one placeholder for the key size: "Failed to set AES{} IV length" becomes
    // "Failed to set AES256 IV length" for Aes256Key.
    throw CryptoException(codeOf(direction), fmt::format(fmt::runtime(format), Cipher<Key>::kBits));
}

[[noreturn]] void failFile(Direction direction, std::string_view what,
                           const std::filesystem::path& path) {
    throw CryptoException(codeOf(direction), fmt::format("Failed to {} '{}'", what, path.string()));
}

template <typename Key>
void initContext(EVP_CIPHER_CTX* context, Direction direction, const Key& key,
                 std::span<const std::byte> iv) {
    const int encrypting = direction == Direction::encryption ? 1 : 0;
    // Catches a failed allocation in AesWrapperBase, whose constructor does not check it.
    if (context == nullptr) {
        // Formatted twice. The doubled braces survive the first pass as "AES{} encryption
        // context", and fail then fills in the key size.
        fail<Key>(direction, fmt::format("Failed to create AES{{}} {} context", nameOf(direction)));
    }
    // Only the cipher is chosen here. Key and IV have to wait, because the IV length can be set
    // only once the cipher is known and must be set before the IV is read.
    if (EVP_CipherInit_ex(context, Cipher<Key>::get(), nullptr, nullptr, nullptr, encrypting) !=
        1) {
        fail<Key>(direction,
                  fmt::format("Failed to initialize AES{{}} {} context", nameOf(direction)));
    }
    EVP_CIPHER_CTX_set_padding(context, 0);
    // The size is tested before the cast to int, and the short circuit keeps an oversized IV from
    // reaching the cast. An empty IV is refused as well.
    if (iv.empty() || iv.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()),
                            nullptr) != 1) {
        fail<Key>(direction, "Failed to set AES{} IV length");
    }
    // The null cipher keeps the one chosen above; this call adds the key and the IV, which is read
    // with the length just set.
    if (EVP_CipherInit_ex(context, nullptr, nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()),
                          reinterpret_cast<const unsigned char*>(iv.data()), encrypting) != 1) {
        fail<Key>(direction, "Failed to set AES{} key and IV values");
    }
}

template <typename Key>
void update(EVP_CIPHER_CTX* context, Direction direction, std::span<const std::byte> in,
            std::span<std::byte> out) {
    // The output may be longer than the input but not shorter; this is tested before a byte is
    // written.
    if (out.size() < in.size()) {
        fail<Key>(direction, direction == Direction::encryption ? "Failed to encrypt AES{} block"
                                                                : "Failed to decrypt AES{} block");
    }
    // An input of 2.5 GiB goes through as pieces of 1, 1 and 0.5 GiB, and the context carries the
    // state from one to the next. Empty input makes no call to OpenSSL.
    for (std::size_t at = 0; at < in.size();) {
        const std::size_t piece = std::min(kMaxPiece, in.size() - at);
        int written = 0;
        // GCM works like a stream cipher and returns as many bytes as it takes, so a different
        // count is treated as a failure. That is also why input and output can share the offset.
        if (EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data() + at), &written,
                             reinterpret_cast<const unsigned char*>(in.data() + at),
                             static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece) {
            fail<Key>(direction, direction == Direction::encryption
                                     ? "Failed to encrypt AES{} block"
                                     : "Failed to decrypt AES{} block");
        }
        at += piece;
    }
}

// Removes a file that was not completed, unless released.
class RemoveUnlessDone {
public:
    // Create the guard only after the output has been opened: before that, a file at the path is
    // an older one that this operation has not touched and must not delete.
    explicit RemoveUnlessDone(std::filesystem::path path) : m_path(std::move(path)) {}
    ~RemoveUnlessDone() {
        if (!m_done) {
            std::error_code ignored;
            // The error code variant is used because the destructor may run while another
            // exception is on its way, and a second one would end the program.
            std::filesystem::remove(m_path, ignored);
        }
    }
    void done() { m_done = true; }

private:
    std::filesystem::path m_path;
    bool m_done = false;
};

struct Files {
    std::ifstream in;
    std::ofstream out;
};

Files openFiles(Direction direction, const std::filesystem::path& input,
                const std::filesystem::path& output) {
    // The input comes first: if it cannot be opened, the function fails before the output is
    // opened and truncated, and an existing file keeps its content.
    Files files{std::ifstream(input, std::ios::binary), {}};
    if (!files.in.is_open()) {
        failFile(direction, "open for reading", input);
    }
    files.out.open(output, std::ios::binary | std::ios::trunc);
    if (!files.out.is_open()) {
        failFile(direction, "open for writing", output);
    }
    return files;
}

void writeOrFail(std::ostream& out, std::span<const std::byte> bytes, Direction direction) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A stream buffers, so a full disk may go unnoticed here and show up only at the flush or
    // close; callers check again there.
    if (!out) {
        throw CryptoException(codeOf(direction), "Failed to write the output");
    }
}

std::size_t readChunk(std::istream& in, std::span<std::byte> buffer) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    // The last read of a file usually comes up short and sets the fail bit as well as the end bit.
    // The count is therefore what matters, and callers tell a real error by bad().
    return static_cast<std::size_t>(in.gcount());
}

template <typename Key>
EncryptionResult encryptWhole(const Key& key, std::span<const std::byte> iv,
                              std::span<const std::byte> plain) {
    AesEncWrapper<Key> encryptor(key, iv);
    EncryptionResult result{encryptor.encrypt(plain), {}, {}};
    // Must follow the encryption, since tag and hash cover the data passed in so far.
    const FinalizationResult final = encryptor.finalizeEncryption();
    result.tag = final.tag;
    result.sha1 = final.sha1;
    return result;
}

template <typename Key>
std::vector<std::byte> decryptWhole(const Key& key, std::span<const std::byte> iv,
                                    const DataTagPair& input) {
    AesDecWrapper<Key> decryptor(key, iv);
    // The complete plaintext exists before the tag is checked, but it leaves this function only if
    // the check succeeds.
    std::vector<std::byte> plain = decryptor.decrypt(input.data);
    try {
        decryptor.finalizeDecryption(input.tag);
    } catch (...) {
        // A plain memset on a buffer about to be freed could be optimized away; OPENSSL_cleanse is
        // not.
        OPENSSL_cleanse(plain.data(), plain.size());
        throw;
    }
    return plain;
}

template <typename Key>
FinalizationResult encryptFile(const Key& key, std::span<const std::byte> iv,
                               const std::filesystem::path& input,
                               const std::filesystem::path& output) {
    // Made before the files are opened, so an unusable IV is reported while an existing output is
    // still intact.
    AesEncWrapper<Key> encryptor(key, iv);
    auto [in, out] = openFiles(Direction::encryption, input, output);
    RemoveUnlessDone unfinished(output);
    std::vector<std::byte> plain(kChunkSize);
    std::vector<std::byte> cipher(kChunkSize);
    // A file of 40000 bytes gives reads of 16384, 16384 and 7232, and the short one ends the loop.
    // With 32768 bytes a third read returns 0 bytes, which pass through as an empty chunk; an
    // empty file does the same on its first read.
    while (in.good()) {
        const std::size_t got = readChunk(in, plain);
        encryptor.encrypt(std::span(plain.data(), got), std::span(cipher.data(), got));
        writeOrFail(out, std::span(cipher.data(), got), Direction::encryption);
    }
    // Wiped before the test below, so a read error does not skip it.
    OPENSSL_cleanse(plain.data(), plain.size());
    if (in.bad()) {
        failFile(Direction::encryption, "read", input);
    }
    const FinalizationResult result = encryptor.finalizeEncryption();
    // Closed by hand because the destructor would flush the rest of the buffer without reporting
    // an error.
    out.close();
    if (out.fail()) {
        failFile(Direction::encryption, "write", output);
    }
    // The last step: a failure before this line removes the output, so a file that remains is
    // complete.
    unfinished.done();
    return result;
}

template <typename Key>
EncryptionResult encryptFilePrefix(const Key& key, std::span<const std::byte> iv,
                                   const std::filesystem::path& input, std::size_t maxBytes,
                                   const std::function<void(std::span<const std::byte>)>& inspect) {
    std::ifstream in(input, std::ios::binary);
    if (!in.is_open()) {
        failFile(Direction::encryption, "open for reading", input);
    }
    // Room made once: a growing buffer would leave copies of the plaintext behind.
    std::vector<std::byte> plain;
    // Takes the full limit whatever the size of the file, so the limit has to be one that fits in
    // memory.
    plain.reserve(maxBytes);
    while (in.good() && plain.size() < maxBytes) {
        const std::size_t offset = plain.size();
        // Grows by one chunk at most, then shrinks to what was read. With a limit of 20000 and a
        // file of 18000 bytes, the first turn reads 16384, the second makes room for 3616 and gets
        // 1616, and the size ends at 18000. The size stays within the reserved room, so the buffer
        // does not move.
        plain.resize(offset + std::min(kChunkSize, maxBytes - offset));
        plain.resize(offset + readChunk(in, std::span(plain).subspan(offset)));
    }
    if (in.bad()) {
        OPENSSL_cleanse(plain.data(), plain.size());
        failFile(Direction::encryption, "read", input);
    }
    // The callback sees the same bytes that are encrypted next. It can veto them by throwing: the
    // plaintext is wiped, the exception goes on to the caller and nothing is encrypted. Its span
    // is valid only during the call.
    if (inspect) {
        try {
            inspect(plain);
        } catch (...) {
            OPENSSL_cleanse(plain.data(), plain.size());
            throw;
        }
    }
    EncryptionResult result = encryptWhole(key, iv, plain);
    OPENSSL_cleanse(plain.data(), plain.size());
    return result;
}

template <typename Key>
Sha1Digest decryptStream(const Key& key, std::span<const std::byte> iv, const Tag& tag,
                         std::istream& in, std::ostream& out) {
    // Plaintext is written out chunk by chunk and the tag is checked at the very end. When this
    // function throws, the stream may already hold unauthenticated bytes, and dealing with them is
    // up to the caller; decryptFile deletes its file.
    AesDecWrapper<Key> decryptor(key, iv);
    hash::HashCalculator<Sha1Digest> sha1;
    std::vector<std::byte> cipher(kChunkSize);
    std::vector<std::byte> plain(kChunkSize);
    while (in.good()) {
        const std::size_t got = readChunk(in, cipher);
        decryptor.decrypt(std::span(cipher.data(), got), std::span(plain.data(), got));
        // Taken over the plaintext, as on the encrypting side, so the two digests can be compared.
        sha1.update(std::span(plain.data(), got));
        writeOrFail(out, std::span(plain.data(), got), Direction::decryption);
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    if (in.bad()) {
        throw CryptoException(CryptoException::AesDecryptionFailed, "Failed to read the input");
    }
    // Forces buffered bytes out, so a write error is found before the result is reported as good.
    out.flush();
    if (!out) {
        throw CryptoException(CryptoException::AesDecryptionFailed, "Failed to write the output");
    }
    // A wrong tag throws here, before the hash is returned, so a returned hash belongs to
    // authenticated data.
    decryptor.finalizeDecryption(tag);
    return sha1.finalize();
}

template <typename Key>
Sha1Digest decryptFile(const Key& key, std::span<const std::byte> iv, const Tag& tag,
                       const std::filesystem::path& input, const std::filesystem::path& output) {
    auto [in, out] = openFiles(Direction::decryption, input, output);
    // Unauthenticated plaintext must not stay behind as if it were the file.
    RemoveUnlessDone unfinished(output);
    const auto sha1 = decryptStream(key, iv, tag, in, out);
    // The flush in decryptStream does not cover the close itself, which can still fail; the file
    // is kept only after both.
    out.close();
    if (out.fail()) {
        failFile(Direction::decryption, "write", output);
    }
    unfinished.done();
    return sha1;
}

template <typename Key>
void decryptQueue(const Key& key, std::span<const std::byte> iv, const Tag& tag,
                  const std::shared_ptr<ChunkQueue>& queue, std::ostream& out,
                  const std::shared_future<void>& producer) {
    AesDecWrapper<Key> decryptor(key, iv);
    std::vector<std::byte> plain;
    // The producer has to run on its own thread. A future from a deferred std::async would not
    // become ready by being polled, and the loop would not end.
    for (;;) {
        // Read before looking at the queue: the producer completes only after its last push.
        const bool finished =
            producer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (std::optional<std::vector<std::byte>> chunk = queue->tryPop()) {
            // Chunks may differ in size, so the buffer follows the current one.
            plain.resize(chunk->size());
            decryptor.decrypt(*chunk, plain);
            writeOrFail(out, plain, Direction::decryption);
            // Goes back for the next chunk without looking at the producer, so a queue that still
            // has content is emptied even after the producer has finished.
            continue;
        }
        // Leaving takes both an empty queue and a producer that was done before the queue was
        // looked at. If it pushes its last chunk and completes in between, finished is still false
        // and the next turn picks that chunk up.
        if (finished) {
            break;
        }
        // The wait is timed because the producer's completion does not signal the queue; without
        // the limit, an end without a further push would leave this thread asleep.
        queue->waitForChunk(std::chrono::milliseconds(1));
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    producer.get();  // the producer's failure comes first
    out.flush();
    if (!out) {
        throw CryptoException(CryptoException::AesDecryptionFailed, "Failed to write the output");
    }
    // Reached only when the producer succeeded, so a failure here is not caused by a transfer that
    // broke off with an error.
    decryptor.finalizeDecryption(tag);
}

}  // namespace

// The allocation may return null; initContext, called from the constructors of the derived
// classes, turns that into an exception.
AesWrapperBase::AesWrapperBase() : m_context(EVP_CIPHER_CTX_new()) {}

AesWrapperBase::~AesWrapperBase() = default;

void AesWrapperBase::freeCtx(EVP_CIPHER_CTX* context) noexcept {
    if (context != nullptr) {
        EVP_CIPHER_CTX_free(context);
    }
}

template <typename Key>
AesEncWrapper<Key>::AesEncWrapper(const Key& key, std::span<const std::byte> iv) {
    initContext(m_context.get(), Direction::encryption, key, iv);
}

template <typename Key>
std::vector<std::byte> AesEncWrapper<Key>::encrypt(std::span<const std::byte> plain) {
    std::vector<std::byte> cipher(plain.size());
    encrypt(plain, cipher);
    return cipher;
}

template <typename Key>
void AesEncWrapper<Key>::encrypt(std::span<const std::byte> plain, std::span<std::byte> cipher) {
    // Hashed before encrypting, so the digest would still be that of the plaintext if both spans
    // named the same buffer.
    m_sha1.update(plain);
    update<Key>(m_context.get(), Direction::encryption, plain, cipher);
}

template <typename Key>
FinalizationResult AesEncWrapper<Key>::finalizeEncryption() {
    unsigned char rest[32];
    int length = 0;
    // GCM holds back no bytes, so this writes nothing and length stays 0; the call completes the
    // tag. No data may be added afterwards.
    if (EVP_EncryptFinal_ex(m_context.get(), rest, &length) != 1) {
        fail<Key>(Direction::encryption, "Failed to finalize AES{} encryption");
    }
    if (length != 0) {
        throw CryptoException(CryptoException::AesDecryptionFailed, "length is not zero");
    }
    FinalizationResult result{{}, m_sha1.finalize()};
    // The tag can be read only after the final call above has succeeded.
    if (EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_GET_TAG,
                            static_cast<int>(result.tag.size()), result.tag.data()) != 1) {
        fail<Key>(Direction::encryption, "Failed to acquire AES{} authorization tag");
    }
    return result;
}

template <typename Key>
AesDecWrapper<Key>::AesDecWrapper(const Key& key, std::span<const std::byte> iv) {
    initContext(m_context.get(), Direction::decryption, key, iv);
}

template <typename Key>
AesDecWrapper<Key>::~AesDecWrapper() = default;

// The returned bytes are provisional until finalizeDecryption has accepted the tag.
template <typename Key>
std::vector<std::byte> AesDecWrapper<Key>::decrypt(std::span<const std::byte> cipher) {
    std::vector<std::byte> plain(cipher.size());
    decrypt(cipher, plain);
    return plain;
}

template <typename Key>
void AesDecWrapper<Key>::decrypt(std::span<const std::byte> cipher, std::span<std::byte> plain) {
    update<Key>(m_context.get(), Direction::decryption, cipher, plain);
}

template <typename Key>
void AesDecWrapper<Key>::finalizeDecryption(const Tag& tag) {
    // A copy, because OpenSSL takes the tag through a pointer that is not const.
    Tag expected = tag;
    // The expected tag must be in the context before the final call, which does the comparison.
    if (EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_SET_TAG,
                            static_cast<int>(expected.size()), expected.data()) != 1) {
        fail<Key>(Direction::decryption, "Failed to set AES{} authorization tag");
    }
    unsigned char rest[32];
    int length = 0;
    // A wrong key, IV or tag and altered data all end here and cannot be told apart.
    if (EVP_DecryptFinal_ex(m_context.get(), rest, &length) <= 0) {
        fail<Key>(Direction::decryption, "Failed to authenticate AES{} decrypted plain text");
    }
    if (length != 0) {
        throw CryptoException(CryptoException::AesDecryptionFailed, "length is not zero");
    }
}

// The member templates are defined in this source file, so other sources can link only to the key
// types instantiated here.
template class AesEncWrapper<Aes128Key>;
template class AesEncWrapper<Aes256Key>;
template class AesDecWrapper<Aes128Key>;
template class AesDecWrapper<Aes256Key>;

void ChunkQueue::push(std::vector<std::byte> chunk) {
    {
        std::lock_guard lock(m_mutex);
        m_chunks.push_back(std::move(chunk));
    }
    // Signalled after the lock is released, so the woken consumer does not at once block on the
    // mutex.
    m_pushed.notify_one();
}

std::optional<std::vector<std::byte>> ChunkQueue::tryPop() {
    std::lock_guard lock(m_mutex);
    // An empty queue is an ordinary answer, not an error, and the call does not wait; chunks leave
    // in the order they were pushed.
    if (m_chunks.empty()) {
        return std::nullopt;
    }
    std::vector<std::byte> chunk = std::move(m_chunks.front());
    m_chunks.pop_front();
    return chunk;
}

void ChunkQueue::waitForChunk(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate returns at once if a chunk is already there and sleeps on after a spurious
    // wake-up. The function does not say whether it timed out, so the caller has to try tryPop
    // again.
    m_pushed.wait_for(lock, timeout, [this] { return !m_chunks.empty(); });
}

EncryptionResult encrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                            std::span<const std::byte> plain) {
    return encryptWhole(key, iv, plain);
}
EncryptionResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                            std::span<const std::byte> plain) {
    return encryptWhole(key, iv, plain);
}
std::vector<std::byte> decrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                                  const DataTagPair& input) {
    return decryptWhole(key, iv, input);
}
std::vector<std::byte> decrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                                  const DataTagPair& input) {
    return decryptWhole(key, iv, input);
}

FinalizationResult encrypt128(const Aes128Key& key, std::span<const std::byte> iv,
                              const std::filesystem::path& input,
                              const std::filesystem::path& output) {
    return encryptFile(key, iv, input, output);
}
FinalizationResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                              const std::filesystem::path& input,
                              const std::filesystem::path& output) {
    return encryptFile(key, iv, input, output);
}
// Encrypts at most maxBytes from the start of the file and returns the ciphertext in memory
// instead of writing a file.
EncryptionResult encrypt256(const Aes256Key& key, std::span<const std::byte> iv,
                            const std::filesystem::path& input, std::size_t maxBytes,
                            const std::function<void(std::span<const std::byte>)>& inspect) {
    return encryptFilePrefix(key, iv, input, maxBytes, inspect);
}
Sha1Digest decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                      const std::filesystem::path& input, const std::filesystem::path& output) {
    return decryptFile(key, iv, tag, input, output);
}
Sha1Digest decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                      const std::filesystem::path& input, const std::filesystem::path& output) {
    return decryptFile(key, iv, tag, input, output);
}

void decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::ifstream input, std::ofstream output) {
    // The SHA-1 is dropped. The streams belong to this call and are closed when it ends, also by
    // an exception; bytes already written then stay in the output.
    decryptStream(key, iv, tag, input, output);
}
void decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::ifstream input, std::ofstream output) {
    decryptStream(key, iv, tag, input, output);
}

void decrypt128(const Aes128Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::shared_ptr<ChunkQueue> queue, std::ofstream output,
                std::shared_future<void> producer) {
    // The output stream is owned by this call and closed at its end, while the queue is shared
    // with the producer. What was written before a failure stays, as with the stream overloads.
    decryptQueue(key, iv, tag, queue, output, producer);
}
void decrypt256(const Aes256Key& key, std::span<const std::byte> iv, const Tag& tag,
                std::shared_ptr<ChunkQueue> queue, std::ofstream output,
                std::shared_future<void> producer) {
    decryptQueue(key, iv, tag, queue, output, producer);
}

}  // namespace cxcrypto::aesgcm
