#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cxinterface/CXIdentityCrypto.h"

// The exported crypto as the application links it: libcxcore_shared.so alone.
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = CXIdentityCryptoError;
constexpr CXArgon2Cost kCheap{1, 8192};

Bytes hex(std::string_view text) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), 0, 16)));
    }
    return bytes;
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Bytes range(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

template <typename T>
T valueOf(CXCryptoResult<T> result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return std::move(result).value();
}

template <typename T>
void expectFailure(const CXCryptoResult<T>& result, Kind kind) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errorKind(), kind) << result.error().message;
}

// RFC 8032, section 7.1, test 1 (libsodium's 64-byte secret key: seed, then public key).
const std::string kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const std::string kPublic = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const std::string kSignature =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bac"
    "c61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";

// Computed once with PyNaCl's crypto_pwhash_alg (Argon2id13, opslimit 3, memlimit 268435456):
// password "correct horse battery staple", salt 00..0f.
TEST(IdentityCryptoExports, DerivationAtTheStoredKeysCostIsTheKnownKey) {
    const auto key = valueOf(CXIdentityCrypto::derivePasswordKey(
        CXSecretBytes::fromText("correct horse battery staple"), range(0, 16)));
    EXPECT_EQ(hexOf(key.bytes()),
              "aad608b5866cef907f47d5cae529ed01a91301c92c5d5fef46e1a65e394e5742");
    EXPECT_EQ(CXArgon2Cost::moderate().operations, 3u);
    EXPECT_EQ(CXArgon2Cost::moderate().memoryBytes, 268435456u);
}

TEST(IdentityCryptoExports, DerivationWantsASixteenByteSalt) {
    for (std::size_t size : {0u, 15u, 17u}) {
        expectFailure(CXIdentityCrypto::derivePasswordKey(CXSecretBytes::fromText("password"),
                                                          range(0, size), kCheap),
                      Kind::invalidLength);
    }
}

TEST(IdentityCryptoExports, Ed25519KnownPairSignsAndConverts) {
    const CXSecretBytes secret(hex(kSeed + kPublic));
    EXPECT_EQ(hexOf(valueOf(CXIdentityCrypto::ed25519PublicKeyOf(secret))), kPublic);
    EXPECT_TRUE(CXIdentityCrypto::isConsistentEd25519KeyPair(hex(kPublic), secret));
    EXPECT_FALSE(CXIdentityCrypto::isConsistentEd25519KeyPair(range(0, 32), secret));
    EXPECT_FALSE(CXIdentityCrypto::isConsistentEd25519KeyPair(hex(kPublic), CXSecretBytes()));

    const auto signature = valueOf(CXIdentityCrypto::signText(secret, ""));
    EXPECT_EQ(hexOf(signature), kSignature);
    EXPECT_TRUE(CXIdentityCrypto::verifyText(hex(kPublic), "", signature));
    EXPECT_FALSE(CXIdentityCrypto::verifyText(hex(kPublic), "x", signature));
    EXPECT_FALSE(CXIdentityCrypto::verifyText(hex(kPublic), "", Bytes(63)));

    // Computed once with PyNaCl's crypto_sign_ed25519_{pk,sk}_to_curve25519.
    EXPECT_EQ(hexOf(valueOf(CXIdentityCrypto::convertEd25519PublicKeyToX25519(hex(kPublic)))),
              "d85e07ec22b0ad881537c2f44d662d1a143cf830c57aca4305d85c7a90f6b62e");
    const auto x25519 = valueOf(CXIdentityCrypto::convertEd25519SecretKeyToX25519(secret));
    EXPECT_EQ(hexOf(x25519.bytes()),
              "307c83864f2833cb427a2ef1c00a013cfdff2768d980c0a3a520f006904de94f");
    EXPECT_EQ(hexOf(valueOf(CXIdentityCrypto::x25519PublicKeyOf(x25519))),
              "d85e07ec22b0ad881537c2f44d662d1a143cf830c57aca4305d85c7a90f6b62e");
}

TEST(IdentityCryptoExports, KeysOfTheWrongSizeFailBeforeUse) {
    expectFailure(CXIdentityCrypto::signText(CXSecretBytes(range(0, 63)), "text"),
                  Kind::invalidLength);
    expectFailure(CXIdentityCrypto::convertEd25519PublicKeyToX25519(range(0, 31)),
                  Kind::invalidLength);
    expectFailure(CXIdentityCrypto::convertEd25519SecretKeyToX25519(CXSecretBytes(range(0, 65))),
                  Kind::invalidLength);
    expectFailure(CXIdentityCrypto::x25519PublicKeyOf(CXSecretBytes(range(0, 33))),
                  Kind::invalidLength);
    expectFailure(CXIdentityCrypto::encryptXChaCha20(CXSecretBytes(range(0, 31)), range(0, 3)),
                  Kind::invalidLength);
    expectFailure(CXIdentityCrypto::sealBox(range(0, 33), range(0, 3)), Kind::invalidLength);
}

TEST(IdentityCryptoExports, GeneratedPairsHoldTogether) {
    const auto signing = valueOf(CXIdentityCrypto::generateEd25519KeyPair());
    EXPECT_EQ(signing.publicKey.size(), 32u);
    EXPECT_EQ(signing.secretKey.size(), 64u);
    EXPECT_TRUE(CXIdentityCrypto::isConsistentEd25519KeyPair(signing.publicKey, signing.secretKey));

    const auto box = valueOf(CXIdentityCrypto::generateX25519KeyPair());
    EXPECT_EQ(box.secretKey.size(), 32u);
    EXPECT_EQ(valueOf(CXIdentityCrypto::x25519PublicKeyOf(box.secretKey)), box.publicKey);
    EXPECT_NE(valueOf(CXIdentityCrypto::generateX25519KeyPair()).publicKey, box.publicKey);
}

TEST(IdentityCryptoExports, XChaCha20RoundTripsAndRejectsChanges) {
    const auto key = CXIdentityCrypto::randomBytes(32);
    const Bytes message = range(7, 64);
    const auto first = valueOf(CXIdentityCrypto::encryptXChaCha20(key, message));
    const auto second = valueOf(CXIdentityCrypto::encryptXChaCha20(key, message));
    EXPECT_EQ(first.size(), message.size() + 40);
    EXPECT_NE(first, second);
    for (const auto& sealed : {first, second}) {
        const auto plain = valueOf(CXIdentityCrypto::decryptXChaCha20(key, sealed));
        EXPECT_EQ(Bytes(plain.bytes().begin(), plain.bytes().end()), message);
    }
    auto flipped = first;
    flipped[30] ^= 1;
    expectFailure(CXIdentityCrypto::decryptXChaCha20(key, flipped), Kind::decryptionFailed);
    expectFailure(CXIdentityCrypto::decryptXChaCha20(CXIdentityCrypto::randomBytes(32), first),
                  Kind::decryptionFailed);
    expectFailure(CXIdentityCrypto::decryptXChaCha20(key, Bytes(39)), Kind::decryptionFailed);
}

TEST(IdentityCryptoExports, SealedBoxesOpenOnlyForTheirPair) {
    const auto recipient = valueOf(CXIdentityCrypto::generateX25519KeyPair());
    const auto box = valueOf(CXIdentityCrypto::sealBox(recipient.publicKey, range(1, 64)));
    const auto plain =
        valueOf(CXIdentityCrypto::openSealedBox(box, recipient.publicKey, recipient.secretKey));
    EXPECT_EQ(Bytes(plain.bytes().begin(), plain.bytes().end()), range(1, 64));
    const auto stranger = valueOf(CXIdentityCrypto::generateX25519KeyPair());
    expectFailure(CXIdentityCrypto::openSealedBox(box, stranger.publicKey, stranger.secretKey),
                  Kind::sealedBoxOpenFailed);
}

// Computed once with PyNaCl's crypto_box: sender secret 00..1f, recipient secret 20..3f,
// nonce 64..7b, message "legacy cloud key".
TEST(IdentityCryptoExports, AuthenticatedBoxOpensTheKnownBox) {
    const auto sender = hex("8f40c5adb68f25624ae5b214ea767a6ec94d829d3d7b5e1ad1ba6f3e2138285f");
    const CXSecretBytes recipient(range(32, 32));
    const auto box = hex("59e7f681c9a75f8f807d1b2913d8dca789e60cb5d7780ecb9b9f22634342c6ee");
    const auto plain = valueOf(CXIdentityCrypto::openBox(box, range(100, 24), sender, recipient));
    EXPECT_EQ(plain.text(), "legacy cloud key");
    expectFailure(CXIdentityCrypto::openBox(box, range(101, 24), sender, recipient),
                  Kind::boxOpenFailed);
    expectFailure(CXIdentityCrypto::openBox(box, range(100, 23), sender, recipient),
                  Kind::invalidLength);
}

TEST(IdentityCryptoExports, Base64InBothAlphabetsWithExactRules) {
    const auto bytes = hex("fffe003e3f");
    EXPECT_EQ(CXIdentityCrypto::base64Encode(bytes, CXBase64Variant::standard), "//4APj8=");
    EXPECT_EQ(CXIdentityCrypto::base64Encode(bytes, CXBase64Variant::urlSafe), "__4APj8=");
    EXPECT_EQ(valueOf(CXIdentityCrypto::base64Decode("__4APj8=", CXBase64Variant::urlSafe)), bytes);
    for (const char* text : {"//4APj8", "//4A Pj8=", "__4APj8="}) {
        expectFailure(CXIdentityCrypto::base64Decode(text, CXBase64Variant::standard),
                      Kind::base64DecodeFailed);
    }
    const CXSecretBytes secret(bytes);
    const auto secretText = CXIdentityCrypto::base64EncodeSecret(secret, CXBase64Variant::urlSafe);
    EXPECT_EQ(secretText.text(), "__4APj8=");
    const auto decoded =
        valueOf(CXIdentityCrypto::base64DecodeSecret(secretText, CXBase64Variant::urlSafe));
    EXPECT_EQ(Bytes(decoded.bytes().begin(), decoded.bytes().end()), bytes);
}

// FIPS 180-2, appendix B.1.
TEST(IdentityCryptoExports, Sha256WholeAndInPieces) {
    const std::string abc = "abc";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(abc.data()), 3);
    const std::string expected = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(hexOf(CXIdentityCrypto::sha256(bytes)), expected);
    CXIdentityCrypto::Sha256 hash;
    hash.update(bytes.first(1));
    hash.update(bytes.subspan(1));
    EXPECT_EQ(hexOf(valueOf(hash.finish())), expected);
    expectFailure(hash.finish(), Kind::hashFailed);
}

TEST(IdentityCryptoExports, RandomBytesAreFreshEachTime) {
    const auto a = CXIdentityCrypto::randomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(hexOf(a.bytes()), hexOf(CXIdentityCrypto::randomBytes(32).bytes()));
    EXPECT_TRUE(CXIdentityCrypto::randomBytes(0).empty());
}

// An identity as the application stores it: the secret key encrypted under the password's
// key, signed over the encrypted key's Base64 text.
struct StoredIdentity {
    std::string salt, publicKey, encryptedPrivateKey, privateSignature;
    CXKeyPair pair;
};

StoredIdentity makeIdentity(std::string_view password) {
    auto pair = valueOf(CXIdentityCrypto::generateEd25519KeyPair());
    const auto salt = range(9, 16);
    const auto key = valueOf(
        CXIdentityCrypto::derivePasswordKey(CXSecretBytes::fromText(password), salt, kCheap));
    const auto encrypted = valueOf(CXIdentityCrypto::encryptXChaCha20(key, pair.secretKey.bytes()));
    const auto encryptedText = CXIdentityCrypto::base64Encode(encrypted, CXBase64Variant::standard);
    const auto signature = valueOf(CXIdentityCrypto::signText(pair.secretKey, encryptedText));
    return {CXIdentityCrypto::base64Encode(salt, CXBase64Variant::standard),
            CXIdentityCrypto::base64Encode(pair.publicKey, CXBase64Variant::standard),
            encryptedText, CXIdentityCrypto::base64Encode(signature, CXBase64Variant::standard),
            std::move(pair)};
}

TEST(IdentityCryptoExports, IdentityCheckOpensOnlyWithThePasswordAndAValidSignature) {
    const auto identity = makeIdentity("master password");
    const auto open = [&](std::string_view password, const std::string& signature) {
        return CXIdentityCrypto::openIdentityKeyPair(
            CXSecretBytes::fromText(password), identity.salt, identity.publicKey,
            identity.encryptedPrivateKey, signature, kCheap);
    };
    const auto opened = valueOf(open("master password", identity.privateSignature));
    EXPECT_EQ(opened.publicKey, identity.pair.publicKey);
    EXPECT_EQ(hexOf(opened.secretKey.bytes()), hexOf(identity.pair.secretKey.bytes()));

    expectFailure(open("master passwore", identity.privateSignature), Kind::decryptionFailed);
    const auto otherSignature = makeIdentity("master password").privateSignature;
    expectFailure(open("master password", otherSignature), Kind::signatureInvalid);
    expectFailure(open("master password", "not base64"), Kind::base64DecodeFailed);
}

}  // namespace
