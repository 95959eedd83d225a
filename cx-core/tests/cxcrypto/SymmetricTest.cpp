/*
 * Exercises XChaCha20 sealing, Argon2id key derivation and the random byte generator. A sealed
 * message is a 24-byte nonce, then the ciphertext, then a 16-byte tag, and the lengths and offsets
 * asserted here follow from that layout. The sealing tests go through the allocating,
 * caller-buffer and in-place calls, and one message is also opened with libsodium directly.
 * Failures are matched on exception code and text, which keeps a bad length apart from a failed
 * authentication.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Symmetric.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"

namespace {

using cxcrypto::CryptoException;
namespace xchacha20 = cxcrypto::xchacha20;
namespace argon2id = cxcrypto::argon2id;

// The lowest cost libsodium accepts, to keep the repeated derivations quick. The resulting keys
// are only compared with each other, so their strength does not matter.
constexpr argon2id::Cost kCheap{crypto_pwhash_argon2id_OPSLIMIT_MIN,
                                crypto_pwhash_argon2id_MEMLIMIT_MIN};

TEST(XChaCha20, LayoutIsNonceThenIetfCiphertextAndTag) {
    const auto key = xchacha20::generateEncryptionKey();
    const auto plain = cxtest::bytes("ten bytes!");
    const auto message = xchacha20::encrypt(key, plain);
    // 24 bytes of nonce + 10 of text + 16 of tag = 50.
    ASSERT_EQ(message.size(), 50u);
    // The library's own decryption, with the first 24 bytes as nonce, opens it.
    std::vector<unsigned char> opened(plain.size());
    unsigned long long length = 0;
    // The null pointer and zero after the ciphertext length stand for the additional data. Sealing
    // must bind none, or the tag would not verify here.
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(
                  opened.data(), &length, nullptr,
                  reinterpret_cast<const unsigned char*>(message.data()) + 24, message.size() - 24,
                  nullptr, 0, reinterpret_cast<const unsigned char*>(message.data()),
                  reinterpret_cast<const unsigned char*>(key.data())),
              0);
    EXPECT_EQ(std::string(opened.begin(), opened.end()), "ten bytes!");
    EXPECT_EQ(xchacha20::decrypt(key, message), plain);
    std::vector<std::byte> sealed(xchacha20::sealedSize(plain.size()));
    xchacha20::encryptInto(key, plain, sealed);
    EXPECT_EQ(xchacha20::decrypt(key, sealed), plain);
    // Puts the plain text where the ciphertext was, so the decrypt of the same buffer above has to
    // come first. The result is a view into sealed, not a copy.
    const auto inPlace = xchacha20::decryptInPlace(key, sealed);
    EXPECT_EQ(inPlace.data(), sealed.data() + 24);
    EXPECT_EQ(std::vector<std::byte>(inPlace.begin(), inPlace.end()), plain);
    // The output buffer must match sealedSize exactly: 51 bytes for a 50-byte result is refused as
    // well.
    std::vector<std::byte> wrongRoom(sealed.size() + 1);
    EXPECT_CX_THROW(xchacha20::encryptInto(key, plain, wrongRoom), CryptoException,
                    CryptoException::InvalidAeadDataLength, "Invalid encrypted data length");
    // Sealed where it was written.
    std::vector<std::byte> room(xchacha20::sealedSize(plain.size()));
    // For 50 bytes of room this is the view of bytes 24 to 33, with space for the nonce before it
    // and the tag behind it. The text has to be in place before encryptInPlace runs, since that
    // call gets no other input than key and room.
    const auto place = xchacha20::plainPlaceOf(room);
    ASSERT_EQ(place.data(), room.data() + 24);
    ASSERT_EQ(place.size(), plain.size());
    std::copy(plain.begin(), plain.end(), place.begin());
    xchacha20::encryptInPlace(key, room);
    // The view still points into room, so after sealing it shows ciphertext.
    EXPECT_NE(std::vector<std::byte>(place.begin(), place.end()), plain);
    EXPECT_EQ(xchacha20::decrypt(key, room), plain);
    // One byte less than nonce plus tag (24 + 16 = 40), too short even for an empty text.
    std::vector<std::byte> tooShort(39);
    EXPECT_CX_THROW(xchacha20::encryptInPlace(key, tooShort), CryptoException,
                    CryptoException::InvalidAeadDataLength, "Invalid encrypted data length");
}

TEST(XChaCha20, FreshNonceEveryTime) {
    const auto key = xchacha20::generateEncryptionKey();
    const auto a = xchacha20::encrypt(key, cxtest::bytes("same"));
    const auto b = xchacha20::encrypt(key, cxtest::bytes("same"));
    // Compares the nonces alone; a repeated nonce under one key would give the same ciphertext for
    // the same text.
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + 24, b.begin()));
    EXPECT_NE(a, b);
    EXPECT_NE(xchacha20::generateEncryptionKey(), key);
}

TEST(XChaCha20, TheEncryptedEmptyMessageDecrypts) {
    const auto key = xchacha20::generateEncryptionKey();
    const auto message = xchacha20::encrypt(key, {});
    ASSERT_EQ(message.size(), 40u);
    EXPECT_TRUE(xchacha20::decrypt(key, message).empty());
    auto copy = message;
    EXPECT_TRUE(xchacha20::decryptInPlace(key, copy).empty());
    // Cut below the 40-byte minimum, the message is refused for its length and not reported as a
    // failed decryption.
    EXPECT_CX_THROW(xchacha20::decrypt(key, std::span(message).first(39)), CryptoException,
                    CryptoException::InvalidAeadDataLength, "Invalid encrypted data length");
}

// The parameter is the index of the byte to change.
class XChaCha20Tamper : public testing::TestWithParam<std::size_t> {};

TEST_P(XChaCha20Tamper, AnyChangedByteFails) {
    const auto key = xchacha20::generateEncryptionKey();
    auto message = xchacha20::encrypt(key, cxtest::bytes("a"));
    ASSERT_EQ(message.size(), 41u);
    // XOR with a nonzero value changes the byte whatever it held, so the test cannot pass or fail
    // by chance of the random nonce and key.
    message[GetParam()] ^= std::byte{0x10};
    EXPECT_CX_THROW(xchacha20::decrypt(key, message), CryptoException,
                    CryptoException::AeadDecryptionFailed, "Decryption failed");
    EXPECT_CX_THROW(xchacha20::decryptInPlace(key, message), CryptoException,
                    CryptoException::AeadDecryptionFailed, "Decryption failed");
}

// In the 41-byte message these are the first and last nonce byte (0, 23), the single ciphertext
// byte (24) and the first and last tag byte (25, 40).
INSTANTIATE_TEST_SUITE_P(NonceCipherTag, XChaCha20Tamper, testing::Values(0, 23, 24, 25, 40));

TEST(XChaCha20, AWrongKeyFails) {
    const auto message =
        xchacha20::encrypt(xchacha20::generateEncryptionKey(), cxtest::bytes("secret"));
    EXPECT_CX_THROW(xchacha20::decrypt(xchacha20::generateEncryptionKey(), message),
                    CryptoException, CryptoException::AeadDecryptionFailed, "Decryption failed");
}

TEST(Argon2id, SamePasswordAndSaltGiveTheSameKey) {
    cxcrypto::Argon2Salt salt;
    salt[0] = std::byte{1};
    const auto key = argon2id::derive("correct horse", salt, kCheap);
    EXPECT_EQ(argon2id::derive("correct horse", salt, kCheap), key);
    EXPECT_NE(argon2id::derive("correct horsf", salt, kCheap), key);
    cxcrypto::Argon2Salt otherSalt = salt;
    otherSalt[15] = std::byte{1};
    EXPECT_NE(argon2id::derive("correct horse", otherSalt, kCheap), key);
    // The cost is an input to the key too: with 2 operations instead of libsodium's minimum of 1,
    // the same password and salt give another key.
    EXPECT_NE(argon2id::derive("correct horse", salt, {2, kCheap.memoryBytes}), key);
}

TEST(Argon2id, StoredKeysUseTheModerateCost) {
    constexpr auto cost = argon2id::Cost::moderate();
    // The numbers are pinned beside libsodium's constants because a key can be derived again only
    // at the cost it was made with. A change on either side must show up here.
    EXPECT_EQ(cost.operations, 3u);
    EXPECT_EQ(cost.memoryBytes, 268435456u);
    EXPECT_EQ(cost.operations, crypto_pwhash_argon2id_OPSLIMIT_MODERATE);
    EXPECT_EQ(cost.memoryBytes, crypto_pwhash_argon2id_MEMLIMIT_MODERATE);
}

TEST(Argon2id, BadPasswordsAndCostsFail) {
    const cxcrypto::Argon2Salt salt;
    EXPECT_CX_THROW(argon2id::derive("", salt, kCheap), CryptoException,
                    CryptoException::InvalidPasswordLength, "Password is too short");
    // Zero operations lie under libsodium's minimum, so the hashing itself fails, while the empty
    // password above has an error code of its own.
    EXPECT_CX_THROW(argon2id::derive("pw", salt, {0, kCheap.memoryBytes}), CryptoException,
                    CryptoException::PasswordHashingFailed, "Hashing failed");
}

TEST(Rng, SeededBytesAreStableAndExtend) {
    std::array<std::byte, 32> seed{};
    seed[0] = std::byte{42};
    std::array<std::byte, 16> shorter{};
    std::array<std::byte, 32> longer{};
    cxcrypto::rng::generateRandomBytes(shorter, seed);
    cxcrypto::rng::generateRandomBytes(longer, seed);
    // One seed gives one stream: the 16-byte request equals the first half of the 32-byte one.
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.begin()));
    std::array<std::byte, 32> again{};
    cxcrypto::rng::generateRandomBytes(again, seed);
    EXPECT_EQ(again, longer);
    std::array<std::byte, 32> random1{}, random2{};
    cxcrypto::rng::generateRandomBytes(random1);
    cxcrypto::rng::generateRandomBytes(random2);
    EXPECT_NE(random1, random2);
}

}  // namespace
