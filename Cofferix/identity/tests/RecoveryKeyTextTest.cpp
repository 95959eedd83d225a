/*
 * Checks how recovery key text is cut from Base64 text and how a whole recovery key is made. The
 * text tests feed fixed or random strings to recoveryKeyText; the others generate a signing key
 * pair, let makeRecoveryKey encrypt its secret key, and examine the result. One double spoils the
 * first random draw, which forces the path that draws again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "CountingCrypto.h"
#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/records/RecoveryKeyMaker.h"

namespace {

using cofferix::recoveryKeyText;

std::string textOf(std::string_view raw) {
    return std::string(recoveryKeyText(CXSecretBytes::fromText(raw)).text());
}

TEST(RecoveryKeyText, RandomInputsGiveCharactersOfTheSetOnly) {
    const cofferix::CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(),
                                          identitytest::kCheapCost);
    const std::regex set("[A-HJ-NP-Z2-9]{1,25}");
    for (int i = 0; i < 500; ++i) {
        const auto text = recoveryKeyText(toolbox.randomBytesBase64(32));
        EXPECT_TRUE(std::regex_match(std::string(text.text()), set)) << i;
    }
}

// Bytes of 0xFF are all "/" in Base64: a draw that leaves no character at all.
class ShortDrawFirst final : public identitytest::ForwardingCrypto {
public:
    CXSecretBytes randomBytes(std::size_t count) const override {
        ++draws;
        return draws == 1 ? CXSecretBytes(std::vector<std::uint8_t>(count, 0xFF))
                          : ForwardingCrypto::randomBytes(count);
    }
    // Mutable because randomBytes is const and still has to count.
    mutable int draws = 0;
};

TEST(RecoveryKeyText, ADrawThatKeepsTooFewCharactersIsDrawnAgain) {
    const auto crypto = std::make_shared<ShortDrawFirst>();
    const cofferix::CryptoToolbox toolbox(crypto, identitytest::kCheapCost);
    const auto pair = toolbox.generateSigningKeyPair();
    const auto key = cofferix::makeRecoveryKey(
        toolbox, pair.secretKey, toolbox.encodeBase64(std::vector<std::uint8_t>(16, 1)));
    // One spoiled draw and one good one. The count holds only while pair generation and encryption
    // take their randomness inside the library and not through this override.
    EXPECT_EQ(crypto->draws, 2);
    EXPECT_TRUE(std::regex_match(std::string(key.plainRecoveryKey.text()),
                                 std::regex("[A-HJ-NP-Z2-9]{25}")));
}

TEST(RecoveryKeyText, KeepsOnlyAAndLOfTheConfusableCharacters) {
    // The a and l come out as capitals; i, O, o, 0, 1, + and / are dropped.
    EXPECT_EQ(textOf("aiOo01+/l"), "AL");
}

TEST(RecoveryKeyText, TakesTheFirstTwentyFiveOrAllThatRemain) {
    // 31 usable characters go in, 23 letters and 8 digits; the cut after 25 keeps the letters and
    // the digits 2 and 3.
    EXPECT_EQ(textOf("abcdefghjkmnpqrstuvwxyz23456789"), "ABCDEFGHJKMNPQRSTUVWXYZ23");
    EXPECT_EQ(textOf("ab=="), "AB");
    EXPECT_EQ(textOf(""), "");
}

TEST(RecoveryKeyText, MadeKeyOpensItsEncryptedKeyAndTheLowerCaseTextDoesNot) {
    const cofferix::CryptoToolbox toolbox(cofferix::IdentityCryptoCore::library(),
                                          identitytest::kCheapCost);
    const auto pair = toolbox.generateSigningKeyPair();
    const std::string salt = toolbox.encodeBase64(std::vector<std::uint8_t>(16, 3));
    const auto key = cofferix::makeRecoveryKey(toolbox, pair.secretKey, salt);
    EXPECT_EQ(key.bytesLength, 32);
    EXPECT_EQ(key.plainRecoveryKey.size(), 25u);

    const auto derived =
        toolbox.derivePasswordKey(key.plainRecoveryKey, salt, CXBase64Variant::standard);
    const auto opened =
        toolbox.decryptXChaCha20Base64(key.encryptedKey, derived, CXBase64Variant::standard);
    EXPECT_TRUE(std::equal(opened.bytes().begin(), opened.bytes().end(),
                           pair.secretKey.bytes().begin(), pair.secretKey.bytes().end()));

    std::string lower(key.plainRecoveryKey.text());
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The derivation takes the bytes as they are, without folding case, so the lower-case text
    // yields another key and the decryption throws instead of returning wrong bytes.
    const auto lowerKey =
        toolbox.derivePasswordKey(CXSecretBytes::fromText(lower), salt, CXBase64Variant::standard);
    EXPECT_THROW(
        toolbox.decryptXChaCha20Base64(key.encryptedKey, lowerKey, CXBase64Variant::standard),
        cofferix::CommonError);
}

}  // namespace
