#include <gtest/gtest.h>
#include <sodium.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"

namespace {

using cxcrypto::CryptoException;
namespace ed25519 = cxcrypto::ed25519;
namespace x25519 = cxcrypto::x25519;
namespace helper = cxcrypto::helper;

struct SignVector {
    std::string seed, publicKey, message, signature;
};

class Ed25519Vectors : public testing::TestWithParam<SignVector> {};

// RFC 8032, section 7.1, tests 1 to 3.
TEST_P(Ed25519Vectors, SignAndVerify) {
    const auto& v = GetParam();
    auto secret = cxtest::fromHex(v.seed + v.publicKey);  // libsodium's 64-byte form
    const auto pair = ed25519::KeyPair::fromBase64(helper::toBase64(cxtest::fromHex(v.publicKey)),
                                                   helper::toBase64(secret));
    const std::string message = cxtest::text(cxtest::fromHex(v.message));
    const auto signature = cxcrypto::signature::signString(pair.privateKey, message);
    EXPECT_EQ(signature.toHexString(), v.signature);
    EXPECT_TRUE(cxcrypto::signature::isStringSignatureValid(pair.publicKey, message, signature));
}

INSTANTIATE_TEST_SUITE_P(
    Rfc8032, Ed25519Vectors,
    testing::Values(
        SignVector{"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
                   "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
                   "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33ba"
                   "cc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        SignVector{"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
                   "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
                   "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996"
                   "e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        SignVector{"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
                   "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
                   "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f29"
                   "0ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"}));

TEST(Ed25519, SignaturesBindTextAndKey) {
    const auto pair = ed25519::KeyPair::generatePair();
    const auto other = ed25519::KeyPair::generatePair();
    const std::string text = "c2VhbGVkIGl0ZW0ga2V5";
    const auto signature = cxcrypto::signature::signString(pair.privateKey, text);
    EXPECT_TRUE(cxcrypto::signature::isStringSignatureValid(pair.publicKey, text, signature));
    EXPECT_FALSE(cxcrypto::signature::isStringSignatureValid(pair.publicKey, "d2VhbGVkIGl0ZW0ga2V5",
                                                             signature));
    EXPECT_FALSE(cxcrypto::signature::isStringSignatureValid(other.publicKey, text, signature));
    cxcrypto::Ed25519PublicKey garbage;
    garbage[0] = std::byte{0xff};
    EXPECT_FALSE(cxcrypto::signature::isStringSignatureValid(garbage, text, signature));
}

TEST(Ed25519, FromBase64RejectsWrongSizes) {
    const auto pair = ed25519::KeyPair::generatePair();
    const std::string publicText = helper::toBase64(pair.publicKey.span());
    const std::string privateText = helper::toBase64(pair.privateKey.span());
    EXPECT_EQ(publicText.size(), 44u);
    EXPECT_EQ(privateText.size(), 88u);
    const auto back = ed25519::KeyPair::fromBase64(publicText, privateText);
    EXPECT_EQ(back.publicKey, pair.publicKey);
    EXPECT_EQ(back.privateKey, pair.privateKey);

    EXPECT_CX_THROW(ed25519::KeyPair::fromBase64(publicText.substr(0, 43), privateText),
                    CryptoException, CryptoException::Base64DecodeFailed,
                    "Decode from base64 failed");
    const std::string thirtyOne = helper::toBase64(std::vector<std::byte>(31));
    EXPECT_EQ(thirtyOne.size(), 44u);
    EXPECT_CX_THROW(ed25519::KeyPair::fromBase64(thirtyOne, privateText), CryptoException,
                    CryptoException::Base64DecodeFailed,
                    "Not enough data to fill buffer while decoding from base64");
}

TEST(Ed25519, ConversionToX25519AgreesBothWays) {
    const auto pair = ed25519::KeyPair::generatePair();
    const x25519::KeyPair converted = pair.toX25519Keypair();
    cxcrypto::X25519PublicKey derived;
    ASSERT_EQ(
        crypto_scalarmult_base(reinterpret_cast<unsigned char*>(derived.data()),
                               reinterpret_cast<const unsigned char*>(converted.privateKey.data())),
        0);
    EXPECT_EQ(derived, converted.publicKey);
    EXPECT_EQ(ed25519::toX25519PublicKey(pair.publicKey), converted.publicKey);
    EXPECT_EQ(pair.toX25519PrivateKey(), ed25519::toX25519PrivateKey(pair.privateKey));
}

TEST(Ed25519, APublicKeyOffTheCurveDoesNotConvert) {
    cxcrypto::Ed25519PublicKey bad;
    bad[0] = std::byte{2};  // y = 2 has no point on the curve
    EXPECT_CX_THROW(ed25519::toX25519PublicKey(bad), CryptoException,
                    CryptoException::PublicKeyConversionFailed,
                    "ED25519->X25519 public key conversion failed");
    ed25519::KeyPair pair = ed25519::KeyPair::generatePair();
    pair.publicKey = bad;
    EXPECT_CX_THROW(pair.toX25519Keypair(), CryptoException,
                    CryptoException::PublicKeyConversionFailed,
                    "ED25519->X25519 public key conversion failed");
}

TEST(SealedBox, RoundTripsToTheRightRecipientOnly) {
    const auto owner = ed25519::KeyPair::generatePair();
    const auto message = ed25519::KeyPair::generatePair().privateKey;  // a 64-byte item key
    const auto box = x25519::sealedBoxEncrypt(owner.toX25519PublicKey(), message.span());
    EXPECT_EQ(box.size(), 112u);
    EXPECT_EQ(helper::toBase64(box).size(), 152u);
    const auto opened = x25519::sealedBoxDecrypt(owner.toX25519Keypair(), box);
    EXPECT_TRUE(std::equal(opened.begin(), opened.end(), message.begin(), message.end()));

    const auto stranger = ed25519::KeyPair::generatePair().toX25519Keypair();
    EXPECT_CX_THROW(x25519::sealedBoxDecrypt(stranger, box), CryptoException,
                    CryptoException::SealedBoxDecryptionFailed, "Sealed box decryption failed");
    auto altered = box;
    altered[60] ^= std::byte{1};
    EXPECT_CX_THROW(x25519::sealedBoxDecrypt(owner.toX25519Keypair(), altered), CryptoException,
                    CryptoException::SealedBoxDecryptionFailed, "Sealed box decryption failed");
}

TEST(SealedBox, TheSealedEmptyMessageOpens) {
    const auto recipient = ed25519::KeyPair::generatePair().toX25519Keypair();
    const auto box = x25519::sealedBoxEncrypt(recipient.publicKey, {});
    ASSERT_EQ(box.size(), 48u);
    EXPECT_TRUE(x25519::sealedBoxDecrypt(recipient, box).empty());
    const std::vector<std::byte> tooShort(box.begin(), box.end() - 1);
    EXPECT_CX_THROW(x25519::sealedBoxDecrypt(recipient, tooShort), CryptoException,
                    CryptoException::InvalidSealedBoxLength, "Invalid encrypted data length");
    EXPECT_CX_THROW(x25519::sealedBoxDecrypt(recipient, {}), CryptoException,
                    CryptoException::InvalidSealedBoxLength, "Invalid encrypted data length");
}

TEST(BoxPair, GeneratedPairsDifferAndTheirPublicKeyIsTheSecretKeysOwn) {
    const auto pair = x25519::generatePair();
    EXPECT_FALSE(pair.publicKey == x25519::generatePair().publicKey);
    EXPECT_EQ(x25519::fromPrivateKey(pair.privateKey).publicKey, pair.publicKey);
}

// Computed once with PyNaCl's crypto_box (an independent binding): secret keys 00..1f (sender)
// and 20..3f (recipient), nonce 64..7b, message "legacy cloud key".
TEST(AuthenticatedBox, OpensAKnownBoxAndRejectsAnyChange) {
    const auto senderPublic = cxcrypto::X25519PublicKey::fromBytes(
        cxtest::fromHex("8f40c5adb68f25624ae5b214ea767a6ec94d829d3d7b5e1ad1ba6f3e2138285f"));
    std::vector<std::byte> recipientSecret(32);
    for (std::size_t i = 0; i < 32; ++i) {
        recipientSecret[i] = static_cast<std::byte>(32 + i);
    }
    const auto recipient = cxcrypto::X25519PrivateKey::fromBytes(recipientSecret);
    const auto nonceBytes = cxtest::fromHex("6465666768696a6b6c6d6e6f707172737475767778797a7b");
    const std::span<const std::byte, 24> nonce(nonceBytes.data(), 24);
    const auto box =
        cxtest::fromHex("59e7f681c9a75f8f807d1b2913d8dca789e60cb5d7780ecb9b9f22634342c6ee");

    EXPECT_EQ(cxtest::text(x25519::boxOpen(box, nonce, senderPublic, recipient)),
              "legacy cloud key");

    auto altered = box;
    altered[20] ^= std::byte{1};
    EXPECT_CX_THROW(x25519::boxOpen(altered, nonce, senderPublic, recipient), CryptoException,
                    CryptoException::BoxDecryptionFailed, "Box decryption failed");
    auto otherNonce = nonceBytes;
    otherNonce[0] ^= std::byte{1};
    EXPECT_CX_THROW(x25519::boxOpen(box, std::span<const std::byte, 24>(otherNonce.data(), 24),
                                    senderPublic, recipient),
                    CryptoException, CryptoException::BoxDecryptionFailed, "Box decryption failed");
    EXPECT_CX_THROW(x25519::boxOpen(box, nonce, x25519::generatePair().publicKey, recipient),
                    CryptoException, CryptoException::BoxDecryptionFailed, "Box decryption failed");
    const std::vector<std::byte> tooShort(box.begin(), box.begin() + 15);
    EXPECT_CX_THROW(x25519::boxOpen(tooShort, nonce, senderPublic, recipient), CryptoException,
                    CryptoException::InvalidBoxLength, "Invalid encrypted data length");
}

}  // namespace
