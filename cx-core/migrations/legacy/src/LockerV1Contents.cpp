/*
 * Streams AES-128-GCM content from one file to another through fixed buffers, so memory use does
 * not grow with the file. The input must already stand at the first content byte, and the tag is
 * read only once the loop has consumed everything before it.
 */
#include "LockerV1Contents.h"

#include <algorithm>
#include <array>

#include "LockerV1Error.h"
#include "cxcrypto/AesGcm.h"

namespace cxcore {

namespace {

constexpr qint64 kPieceSize = 4096;

}  // namespace

void decryptLockerV1FileContents(const cxcrypto::Aes128Key& key,
                                 const std::vector<std::byte>& initializationVector, QFile& input,
                                 QFile& output) {
    cxcrypto::aesgcm::Tag tag{};
    // With 10,016 bytes and a start at 1,000 this is 10,000, read as 4096, 4096 and 808 bytes. If
    // fewer than 16 bytes remain, the loop is skipped and the tag read fails.
    const qint64 contentEnd = input.size() - static_cast<qint64>(tag.size());
    cxcrypto::aesgcm::AesDecWrapper<cxcrypto::Aes128Key> decryptor(key, initializationVector);

    std::array<std::byte, kPieceSize> cipher{};
    std::array<std::byte, kPieceSize> plain{};
    struct Wipe {
        std::array<std::byte, kPieceSize>& bytes;
        ~Wipe() { cxcrypto::detail::secureZero(bytes.data(), bytes.size()); }
    } wipePlain{plain};

    for (qint64 position = input.pos(); position < contentEnd; position = input.pos()) {
        const qint64 wanted = std::min(contentEnd - position, kPieceSize);
        const qint64 got = input.read(reinterpret_cast<char*>(cipher.data()), wanted);
        // Zero counts as a failure too: the position would not advance and the loop would never
        // end.
        if (got <= 0) {
            legacy::fail("Failed to read data from encrypted file");
        }
        const auto count = static_cast<std::size_t>(got);
        decryptor.decrypt(std::span(cipher).first(count), std::span(plain).first(count));
        if (output.write(reinterpret_cast<const char*>(plain.data()), got) != got) {
            legacy::fail("Failed to write data to decrypted file");
        }
    }

    if (input.read(reinterpret_cast<char*>(tag.data()), static_cast<qint64>(tag.size())) !=
        static_cast<qint64>(tag.size())) {
        legacy::fail("Failed to read tag from encrypted file");
    }
    decryptor.finalizeDecryption(tag);
}

}  // namespace cxcore
