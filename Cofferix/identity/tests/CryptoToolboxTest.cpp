/*
 * Tests the toolbox that wraps the crypto core with Base64 text and CommonError. Known values and
 * round trips check the results, while parameterized tables feed in unreadable text and wrong
 * lengths and compare the error case. Where the point is that bad input is refused early, the
 * toolbox is built on a CountingCrypto and its call count must not move. Tests that don't check
 * the default cost use kCheapCost to keep password derivation quick. Boxes and texts that the
 * toolbox must open are partly made with CXIdentityCrypto directly, so the toolbox is not checked
 * only against itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CountingCrypto.h"
#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"

namespace {

using cofferix::CommonError;
using cofferix::CryptoToolbox;
using Bytes = std::vector<std::uint8_t>;
using identitytest::kCheapCost;

// 16 bytes whose Base64 holds "+" and "/" (standard) or "-" and "_" (URL-safe).
const std::string kStandardSalt = "+/+/+/+/+/+/+/+/+/+//g==";
// Five groups of four characters give 15 bytes and the last group, "_g==", gives the sixteenth,
// 0xfe. It is the standard text with "+" turned into "-" and "/" into "_", so both decode to the
// same salt.
const std::string kUrlSafeSalt = "-_-_-_-_-_-_-_-_-_-__g==";

// Runs the call and gives the kind of the CommonError it throws. Without a throw it records a
// failure and returns custom, which no test here expects, so the caller's comparison fails too.
// Exceptions of other types pass through to the test framework.
CommonError::Case caseOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CommonError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no CommonError";
    return CommonError::Case::custom;
}

Bytes bytesOf(const CXSecretBytes& secret) {
    return Bytes(secret.bytes().begin(), secret.bytes().end());
}

CXSecretBytes password(std::string_view text) {
    return CXSecretBytes::fromText(text);
}

// Computed once with PyNaCl's crypto_pwhash_alg (Argon2id13, opslimit 3, memlimit 268435456):
// password "correct horse battery staple", salt 00..0f.
TEST(CryptoToolbox, DefaultCostDerivesTheKnownKey) {
    const CryptoToolbox toolbox;
    // The cost is compared first: a changed default would also change the key below, and these two
    // lines tell that apart from a fault in the derivation.
    EXPECT_EQ(toolbox.cost().operations, CXArgon2Cost::moderate().operations);
    EXPECT_EQ(toolbox.cost().memoryBytes, CXArgon2Cost::moderate().memoryBytes);
    const auto key =
        toolbox.derivePasswordKey(password("correct horse battery staple"),
                                  "AAECAwQFBgcICQoLDA0ODw==", CXBase64Variant::standard);
    EXPECT_EQ(key.text(), "qtYItYZs75B/R9XK5SntAakTAcksXV/vRuGmXjlOV0I=");
}

// The parameter is the alphabet a call tries first, not the one the text is written in.
class EitherAlphabet : public testing::TestWithParam<CXBase64Variant> {};

// A text in either alphabet gives the same result whichever alphabet a function starts with.
TEST_P(EitherAlphabet, SaltsAndKeysDecodeTheSame) {
    const CryptoToolbox toolbox(std::make_shared<identitytest::CountingCrypto>(), kCheapCost);
    const auto first = GetParam();
    const auto fromStandard = toolbox.derivePasswordKey(password("pw"), kStandardSalt, first);
    const auto fromUrlSafe = toolbox.derivePasswordKey(password("pw"), kUrlSafeSalt, first);
    // The derived keys come back as Base64 text, so they are decoded and compared as bytes,
    // independent of how the text is written.
    const auto keyBytes = toolbox.core().base64DecodeSecret(fromStandard, first);
    ASSERT_TRUE(keyBytes.ok());
    EXPECT_EQ(bytesOf(keyBytes.value()),
              bytesOf(toolbox.core().base64DecodeSecret(fromUrlSafe, first).value()));

    // encryptXChaCha20Base64 takes no alphabet, so it has to read the key text whichever variant
    // the derivation was given. Decryption then starts with the parameter's alphabet and must
    // still read both the sealed text and the key.
    const auto sealed = toolbox.encryptXChaCha20Base64(Bytes{1, 2, 3}, fromStandard);
    EXPECT_EQ(bytesOf(toolbox.decryptXChaCha20Base64(sealed, fromStandard, first)),
              (Bytes{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Start, EitherAlphabet,
                         testing::Values(CXBase64Variant::standard, CXBase64Variant::urlSafe));

// The name becomes the test's suffix, so it may hold only letters, digits and underscores and must
// be unique in the table.
struct BadText {
    const char* name;
    std::string text;
};

class UnreadableBase64 : public testing::TestWithParam<BadText> {};

// Text that neither alphabet reads fails before any cryptographic call.
TEST_P(UnreadableBase64, FailsWithConvertToBinBeforeAnyCryptoCall) {
    const auto counting = std::make_shared<identitytest::CountingCrypto>();
    const CryptoToolbox toolbox(counting, kCheapCost);
    const auto bad = GetParam().text;
    const auto key = toolbox.randomBytesBase64(32);
    const auto x25519 = toolbox.generateBoxKeyPair();
    const auto signing = toolbox.generateSigningKeyPair();
    // 24 bytes of 7 encode to "BwcH" repeated eight times. That has no character on which the
    // alphabets differ, so it reads in both and the bad argument beside it is the one that must
    // cause the failure.
    const std::string goodText = toolbox.encodeBase64(Bytes(24, 7));
    // Taken after the keys are made, since generating them goes through the same counter.
    const int before = counting->cryptoCalls();
    // Puts the bad text in turn in the place of a salt, a value key, a sealed message and a box
    // argument, with both starting alphabets represented. The other arguments are readable, so
    // each entry has one reason to fail.
    const std::vector<std::function<void()>> calls = {
        [&] { toolbox.derivePasswordKey(password("pw"), bad, CXBase64Variant::standard); },
        [&] { toolbox.derivePasswordKey(password("pw"), bad, CXBase64Variant::urlSafe); },
        [&] { toolbox.encryptBytesWithPassword(Bytes(64), password("pw"), bad); },
        [&] { toolbox.encryptXChaCha20Base64(Bytes(3), CXSecretBytes::fromText(bad)); },
        [&] { toolbox.decryptXChaCha20Base64(bad, key, CXBase64Variant::standard); },
        [&] {
            toolbox.decryptXChaCha20Base64(goodText, CXSecretBytes::fromText(bad),
                                           CXBase64Variant::urlSafe);
        },
        [&] {
            toolbox.openSealedBoxBase64(bad, goodText, x25519.secretKey, CXBase64Variant::standard);
        },
        [&] {
            toolbox.openAuthenticatedBoxBase64(goodText, goodText, x25519.secretKey, bad,
                                               CXBase64Variant::urlSafe);
        },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(caseOf(calls[i]), CommonError::Case::convertToBinFailed) << i;
    }
    // One comparison after the loop covers all the calls, because the count can only grow.
    EXPECT_EQ(counting->cryptoCalls(), before);
    // The sealed box is decoded only after the two key conversions.
    EXPECT_EQ(caseOf([&] {
                  toolbox.openSealedBoxWithSigningKeys(bad, signing.secretKey, signing.publicKey);
              }),
              CommonError::Case::convertToBinFailed);
}

// MissingPadding has one "=" where 16 bytes need two. MixedAlphabets is 24 characters long like a
// good salt, but "+" rules out the URL-safe alphabet and "_" the standard one. Huge has 1,048,576
// valid characters before the "!", so the fault appears only at the very end.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableBase64,
                         testing::Values(BadText{"Space", "AAECAwQFBgcI CQoLDA0ODw=="},
                                         BadText{"MissingPadding", "AAECAwQFBgcICQoLDA0ODw="},
                                         BadText{"ForeignCharacter", "AAECAwQFBgcICQoLDA0OD*=="},
                                         BadText{"MixedAlphabets", "+/+/+/+/+/+/+/+/+/+/_g=="},
                                         BadText{"Huge", std::string(1 << 20, 'A') + "!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CryptoToolbox, XChaCha20FreshNonceAndEveryChangeFails) {
    const CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(), kCheapCost);
    const auto key = toolbox.randomBytesBase64(32);
    const Bytes message{9, 8, 7, 6};
    const auto first = toolbox.encryptXChaCha20Base64(message, key);
    const auto second = toolbox.encryptXChaCha20Base64(message, key);
    // Same key and same message, yet the texts differ, because each encryption draws its own
    // nonce. A fixed nonce would make them equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(bytesOf(toolbox.decryptXChaCha20Base64(first, key, CXBase64Variant::standard)),
              message);
    EXPECT_EQ(bytesOf(toolbox.decryptXChaCha20Base64(second, key, CXBase64Variant::standard)),
              message);

    // The sealed message is 44 bytes: a 24-byte nonce, 4 bytes of message and a 16-byte tag. Index
    // 30 is therefore in range, and one changed bit there must make authentication fail.
    auto flipped = *toolbox.decodeBase64(first, CXBase64Variant::standard);
    flipped[30] ^= 1;
    const std::vector<std::function<void()>> failing = {
        [&] {
            toolbox.decryptXChaCha20Base64(first, toolbox.randomBytesBase64(32),
                                           CXBase64Variant::standard);
        },
        [&] {
            toolbox.decryptXChaCha20Base64(toolbox.encodeBase64(flipped), key,
                                           CXBase64Variant::standard);
        },
        [&] {
            // 39 bytes is one less than the nonce and tag need together (24 + 16 = 40), so this is
            // too short even for an empty message.
            toolbox.decryptXChaCha20Base64(toolbox.encodeBase64(Bytes(39)), key,
                                           CXBase64Variant::standard);
        },
    };
    for (const auto& call : failing) {
        EXPECT_EQ(caseOf(call), CommonError::Case::decryptKeyFailed);
    }
}

TEST(CryptoToolbox, SignsTheBase64TextAndNotTheBytes) {
    const CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(), kCheapCost);
    const auto pair = toolbox.generateSigningKeyPair();
    const Bytes message{0xfb, 0xff, 0x00, 0x41};
    const auto signature = toolbox.signBase64OfMessage(message, pair.secretKey);
    ASSERT_EQ(signature.size(), 64u);
    EXPECT_TRUE(
        CXIdentityCrypto::verifyText(pair.publicKey, toolbox.encodeBase64(message), signature));
    // Built from iterators because the message holds a zero byte, at which a C string would end.
    // The signature covers the eight Base64 characters, so checking it against these four raw
    // bytes must fail.
    const std::string raw(message.begin(), message.end());
    EXPECT_FALSE(CXIdentityCrypto::verifyText(pair.publicKey, raw, signature));
}

// The call receives the toolbox from the test, so each case runs on a fresh counter.
struct LengthCase {
    const char* name;
    std::function<void(const CryptoToolbox&)> call;
    CommonError::Case expected;
};

class WrongLengths : public testing::TestWithParam<LengthCase> {};

// The count must be zero, not just unchanged, so the cases make their inputs with CXIdentityCrypto
// or plain byte vectors and never through the toolbox.
TEST_P(WrongLengths, FailBeforeAnyCryptoCall) {
    const auto counting = std::make_shared<identitytest::CountingCrypto>();
    const CryptoToolbox toolbox(counting, kCheapCost);
    EXPECT_EQ(caseOf([&] { GetParam().call(toolbox); }), GetParam().expected);
    EXPECT_EQ(counting->cryptoCalls(), 0);
}

std::string saltOf(std::size_t size) {
    return CXIdentityCrypto::base64Encode(Bytes(size, 5), CXBase64Variant::standard);
}

// Salts need 16 bytes, Ed25519 public keys 32, their secret keys 64 and value keys 32. Keys of 31,
// 32 and 33 bytes all encode to 44 characters, so the check has to be on the decoded length. Each
// operation also has its own error case, which callers can tell apart.
INSTANTIATE_TEST_SUITE_P(
    Table, WrongLengths,
    testing::Values(
        LengthCase{"Salt15",
                   [](const CryptoToolbox& t) {
                       t.derivePasswordKey(password("pw"), saltOf(15), CXBase64Variant::standard);
                   },
                   CommonError::Case::derivePasswordFailed},
        LengthCase{"Salt17",
                   [](const CryptoToolbox& t) {
                       t.derivePasswordKey(password("pw"), saltOf(17), CXBase64Variant::standard);
                   },
                   CommonError::Case::derivePasswordFailed},
        LengthCase{"PublicKey31",
                   [](const CryptoToolbox& t) { t.convertEd25519PublicKeyToCurve25519(Bytes(31)); },
                   CommonError::Case::convertPublicKeyFailed},
        LengthCase{"PublicKey33",
                   [](const CryptoToolbox& t) { t.convertEd25519PublicKeyToCurve25519(Bytes(33)); },
                   CommonError::Case::convertPublicKeyFailed},
        LengthCase{"SecretKey63",
                   [](const CryptoToolbox& t) {
                       t.convertEd25519SecretKeyToCurve25519(CXSecretBytes(Bytes(63)));
                   },
                   CommonError::Case::convertPrivateKeyFailed},
        LengthCase{"ValueKey31",
                   [](const CryptoToolbox& t) {
                       t.encryptXChaCha20Base64(
                           Bytes(3), CXSecretBytes::fromText(CXIdentityCrypto::base64Encode(
                                         Bytes(31), CXBase64Variant::standard)));
                   },
                   CommonError::Case::encryptKeyFailed},
        LengthCase{"ValueKey33",
                   [](const CryptoToolbox& t) {
                       // The message is 48 bytes, above the 40 of nonce and tag, so the 33-byte
                       // key is the only wrong length here.
                       t.decryptXChaCha20Base64(
                           saltOf(48),
                           CXSecretBytes::fromText(CXIdentityCrypto::base64Encode(
                               Bytes(33), CXBase64Variant::standard)),
                           CXBase64Variant::standard);
                   },
                   CommonError::Case::decryptKeyFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CryptoToolbox, SaltOfSixteenBytesDerives) {
    const CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(), kCheapCost);
    // The accepted length between the refused 15 and 17. The result is Base64 text: 32 key bytes
    // make 11 groups of four, 44 characters.
    EXPECT_EQ(
        toolbox.derivePasswordKey(password("pw"), saltOf(16), CXBase64Variant::standard).size(),
        44u);
}

TEST(CryptoToolbox, SealedBoxesOpenWithTheSigningPairAndLegacyBoxesWithBoxKeys) {
    const CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(), kCheapCost);
    const auto owner = toolbox.generateSigningKeyPair();
    // Sealed boxes need an X25519 key, so the sender converts the owner's Ed25519 public key. The
    // owner opens the box with the unconverted signing pair, and the toolbox converts both halves
    // itself.
    const auto x25519 = toolbox.convertEd25519PublicKeyToCurve25519(owner.publicKey);
    const auto box = CXIdentityCrypto::sealBox(x25519, Bytes{4, 5, 6}).value();
    EXPECT_EQ(bytesOf(toolbox.openSealedBoxWithSigningKeys(toolbox.encodeBase64(box),
                                                           owner.secretKey, owner.publicKey)),
              (Bytes{4, 5, 6}));
    const auto stranger = toolbox.generateSigningKeyPair();
    EXPECT_EQ(caseOf([&] {
                  toolbox.openSealedBoxWithSigningKeys(toolbox.encodeBase64(box),
                                                       stranger.secretKey, stranger.publicKey);
              }),
              CommonError::Case::failedToDecryptMessage);

    const auto legacy = toolbox.generateBoxKeyPair();
    const auto legacyBox = CXIdentityCrypto::sealBox(legacy.publicKey, Bytes{0xfb, 0xff}).value();
    const auto opened = toolbox.openSealedBoxBase64(
        CXIdentityCrypto::base64Encode(legacyBox, CXBase64Variant::urlSafe),
        CXIdentityCrypto::base64Encode(legacy.publicKey, CXBase64Variant::urlSafe),
        legacy.secretKey, CXBase64Variant::urlSafe);
    // The opened secret is returned as Base64 text in the alphabet asked for, not as raw bytes:
    // 0xfb 0xff becomes "-_8=", where the standard alphabet would give "+/8=".
    EXPECT_EQ(opened.text(), "-_8=");
    // A wrong secret key gives decryptBlobFailed here but failedToDecryptMessage when opening with
    // signing keys, so the two functions are not interchangeable for code that looks at the error.
    EXPECT_EQ(caseOf([&] {
                  toolbox.openSealedBoxBase64(
                      toolbox.encodeBase64(legacyBox), toolbox.encodeBase64(legacy.publicKey),
                      toolbox.generateBoxKeyPair().secretKey, CXBase64Variant::standard);
              }),
              CommonError::Case::decryptBlobFailed);
}

}  // namespace
