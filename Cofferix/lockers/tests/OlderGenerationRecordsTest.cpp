// The records of a locker of an older generation, opened layer by layer with the user's keys
// into a locker item value. Sealed boxes are made here with the core's seal; the authenticated
// box holding the keys comes from fixtures/container-keys-box.json (see the script beside it).
#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/ResponseDecoding.h"
#include "api/records/ContainerAndShareInfoConfig.h"
#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "identity/crypto/CryptoToolbox.h"
#include "lockers/records/ContainerConfigOpener.h"

namespace {

using cofferix::CommonError;
using cofferix::ConfigVersion;

// The file is read and parsed on the first call only, and the static object keeps the returned
// reference valid for the rest of the run. A file that is missing or malformed makes parse throw.
const nlohmann::json& fixture() {
    static const nlohmann::json content = [] {
        // The macro must expand to a string literal, because it is joined to the file name by
        // literal concatenation.
        std::ifstream in(LOCKERS_TEST_FIXTURES "/container-keys-box.json");
        return nlohmann::json::parse(in);
    }();
    return content;
}

// A missing key throws from at(), so a fixture that lacks an entry fails the test at once instead
// of yielding empty text.
std::string text(const char* key) {
    return fixture().at(key).get<std::string>();
}

// A text that does not decode is recorded as a failure and gives no bytes, so the caller runs on
// without reading a missing value.
std::vector<std::uint8_t> bytesOf(const std::string& standard) {
    auto decoded = CXIdentityCrypto::base64Decode(standard, CXBase64Variant::standard);
    EXPECT_TRUE(decoded.ok());
    return decoded.ok() ? decoded.value() : std::vector<std::uint8_t>{};
}

// A standard Base64 text in the alphabet of the case.
std::string inAlphabet(const std::string& standard, CXBase64Variant variant) {
    // Decoding and encoding again changes only the spelling: the bytes behind the text are the
    // same in both alphabets.
    return CXIdentityCrypto::base64Encode(bytesOf(standard), variant);
}

// Sealing needs the user's public key only, so the tests can make these boxes themselves. The
// opener is given both halves of the pair.
std::string sealedToUser(const QByteArray& plain, CXBase64Variant variant) {
    const auto sealed = CXIdentityCrypto::sealBox(
        bytesOf(text("user_public_key")),
        std::span(reinterpret_cast<const std::uint8_t*>(plain.constData()),
                  static_cast<std::size_t>(plain.size())));
    EXPECT_TRUE(sealed.ok());
    return CXIdentityCrypto::base64Encode(sealed.value(), variant);
}

// The result becomes the suffix of a test name, where GoogleTest accepts only letters, digits and
// underscores, and it must differ for each value.
std::string alphabetName(CXBase64Variant variant) {
    return variant == CXBase64Variant::standard ? "Standard" : "UrlSafe";
}

// The parameter is the alphabet in which keys, nonces and ciphertexts are spelt, so each case
// shows that opening does not depend on it.
class OlderGenerationRecordsTest : public testing::TestWithParam<CXBase64Variant> {
protected:
    // Each call builds a new opener with its own copy of the secret key, while all of them write
    // to the one log that the tests count in.
    cofferix::ContainerConfigOpener opener() {
        return cofferix::ContainerConfigOpener(
            m_toolbox, inAlphabet(text("user_public_key"), GetParam()),
            CXSecretBytes(bytesOf(text("user_secret_key"))), m_log.logger());
    }

    // `box` selects one of the fixture's ciphertexts. The sender's key and the nonce are the same
    // for all of them, so the cases differ only in what the box holds.
    cofferix::FetchedContainerConfig fetchedConfig(const char* box) const {
        return {"0A1B2C3D-AAAA-BBBB-CCCC-DDDDEEEEFFFF",
                "keychain",
                inAlphabet(text("sender_public_key"), GetParam()),
                inAlphabet(text("nonce"), GetParam()),
                "signature",
                inAlphabet(fixture().at("boxes").at(box).get<std::string>(), GetParam())};
    }

    const cofferix::CryptoToolbox m_toolbox;
    apitest::LogCapture m_log;
};

TEST_P(OlderGenerationRecordsTest, OpensTheWholeChainIntoALockerItemValue) {
    const auto ids = cofferix::encode(cofferix::ContainerIds{"0A1B", "7", "salt"});
    ASSERT_TRUE(ids);
    const cofferix::ContainerIds opened =
        opener().openContainerIds({sealedToUser(*ids, GetParam())});
    EXPECT_EQ(opened.guid, "0A1B");
    EXPECT_EQ(opened.mappingId, "7");
    EXPECT_EQ(opened.salt, "salt");

    // The second layer: the whole config is written as JSON and sealed to the user, while the keys
    // inside it remain in a box of their own.
    const auto configJson = cofferix::encode(fetchedConfig("keys"));
    ASSERT_TRUE(configJson);
    api::ContainerAndShareInfoConfig wrapper{
        sealedToUser(*configJson, GetParam()), {}, "", "", "2", "1"};
    const cofferix::FetchedContainerConfig config = opener().openContainerConfig(wrapper);
    // Still ciphertext at this point; only the next call opens it, with the sender's public key
    // and the nonce from the config.
    EXPECT_EQ(config.containerKeys, fetchedConfig("keys").containerKeys);

    const cofferix::ContainerKeys keys = opener().openContainerKeys(config);
    const cofferix::FolderItemValue value =
        cofferix::folderItemValue(m_toolbox, config, keys, wrapper.containerConfigVersion);

    // The config carries the identifier in upper case, and the item value has it in lower case.
    EXPECT_EQ(value.id, "0a1b2c3d-aaaa-bbbb-cccc-ddddeeeeffff");
    // None of the opened layers supplies a name, so the member is absent, not an empty text.
    EXPECT_FALSE(value.name);
    EXPECT_EQ(value.configVersion, ConfigVersion::v2);
    EXPECT_EQ(value.cryptoVersion, 1);
    EXPECT_FALSE(value.shardUrlPath);
    EXPECT_FALSE(value.markedForDeletion);
    // Read URL-safe, written again in the standard alphabet.
    const auto& keyBytes = fixture().at("key_bytes");
    EXPECT_EQ(value.keys.encryptionSecretKey.text(), keyBytes.at("encryption").get<std::string>());
    EXPECT_EQ(value.keys.signingSecretKey.text(), keyBytes.at("signing").get<std::string>());
    EXPECT_EQ(value.keys.volumeKey.text(), keyBytes.at("volume").get<std::string>());
}

TEST_P(OlderGenerationRecordsTest, AKeyInNeitherAlphabetIsKeptAsItWas) {
    const cofferix::ContainerKeys keys =
        opener().openContainerKeys(fetchedConfig("key_in_neither_alphabet"));
    // The config comes from the ordinary box and the keys from the odd one, so the volume key is
    // the only unusual input.
    const auto value = cofferix::folderItemValue(m_toolbox, fetchedConfig("keys"), keys, "2.0.0");
    // The text mixes + from the standard alphabet with _ from the URL-safe one and has a * that
    // belongs to neither, so it cannot be converted. It passes through unchanged and does not stop
    // the signing key from being converted.
    EXPECT_EQ(value.keys.volumeKey.text(), "not+base64_at*all");
    EXPECT_EQ(value.keys.signingSecretKey.text(),
              fixture().at("key_bytes").at("signing").get<std::string>());
}

TEST_P(OlderGenerationRecordsTest, TheKeysSpeltWithoutTheExtraLetterDoNotRead) {
    try {
        // The box itself opens; the member names in the JSON inside are what does not match. Hence
        // a parsing error and not a decryption error.
        opener().openContainerKeys(fetchedConfig("misspelled"));
        ADD_FAILURE() << "no error";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::jsonParsingFailed);
    }
    EXPECT_EQ(m_log.count("Error: trying to decode ContainerKeys"), 1u);
}

TEST_P(OlderGenerationRecordsTest, BadCiphertextsAndBoxesThatDoNotOpenFailClearly) {
    struct Row {
        std::string box;
        CommonError::Case error;
    };
    // The JSON is well formed and the box is properly sealed, but to a key pair made on the spot,
    // so the wrong recipient is the only reason for it to fail.
    const std::string otherUsersBox = [] {
        const auto other = CXIdentityCrypto::generateX25519KeyPair();
        const QByteArray plain = R"({"GUID":"a","LocalUserId":"b","Salt":"c"})";
        const auto sealed = CXIdentityCrypto::sealBox(
            other.value().publicKey,
            std::span(reinterpret_cast<const std::uint8_t*>(plain.constData()),
                      static_cast<std::size_t>(plain.size())));
        return CXIdentityCrypto::base64Encode(sealed.value(), CXBase64Variant::standard);
    }();
    // The * stops the first text at Base64 decoding, before any decryption. The second text
    // decodes, also in the URL-safe run although it is spelt in the standard alphabet, and fails
    // one step later.
    for (const Row& row : {Row{"not*base64", CommonError::Case::convertToBinFailed},
                           Row{otherUsersBox, CommonError::Case::decryptBlobFailed}}) {
        try {
            opener().openContainerIds({row.box});
            ADD_FAILURE() << row.box;
        } catch (const CommonError& error) {
            EXPECT_EQ(error.kind(), row.error) << row.box;
        }
    }
    // The authenticated box under another nonce does not open either.
    auto config = fetchedConfig("keys");
    // 32 Base64 characters decode to 24 bytes, the nonce length of an X25519 box. The nonce thus
    // has a valid size and merely the wrong value, which makes the authentication fail.
    config.nonce = inAlphabet(text("user_public_key").substr(0, 32), GetParam());
    EXPECT_THROW(opener().openContainerKeys(config), CommonError);
}

INSTANTIATE_TEST_SUITE_P(Alphabets, OlderGenerationRecordsTest,
                         testing::Values(CXBase64Variant::standard, CXBase64Variant::urlSafe),
                         [](const auto& info) { return alphabetName(info.param); });

TEST(OlderGenerationRecords, TheContainerVersionTextNamesTheLockerVersion) {
    struct Row {
        const char* text;
        std::optional<ConfigVersion> version;
    };
    // The leading number decides: "2.0.0" and "02" both read as 2. Numbers without a known
    // version, such as 7 or the 3 of "3.0", and texts without a number give no version.
    for (const Row& row :
         {Row{"2", ConfigVersion::v2}, Row{"2.0.0", ConfigVersion::v2}, Row{"1", ConfigVersion::v1},
          Row{"02", ConfigVersion::v2}, Row{"7", std::nullopt}, Row{"3.0", std::nullopt},
          Row{"", std::nullopt}, Row{"two", std::nullopt}}) {
        EXPECT_EQ(cofferix::containerConfigVersion(row.text), row.version) << row.text;
    }
}

TEST(OlderGenerationRecords, EveryMemberIsRequired) {
    apitest::LogCapture log;
    EXPECT_FALSE(cofferix::decode<cofferix::LockerGuid>(R"({"guid":"x"})", true, log.logger()));
    // Salt is left out here, while the two members present are well formed.
    EXPECT_FALSE(cofferix::decode<cofferix::ContainerIds>(R"({"GUID":"a","LocalUserId":"b"})", true,
                                                          log.logger()));
    // Five of the six members are given; the signature is the one left out.
    EXPECT_FALSE(cofferix::decode<cofferix::FetchedContainerConfig>(
        R"({"GUID":"a","SenderKeychainGUID":"b","SenderEncryptionPublicKey":"c",)"
        R"("ConfigNonce":"d","Encrypted":"f"})",
        true, log.logger()));
    // Each of the three refused texts leaves exactly one line, so a failed decode is never silent.
    EXPECT_EQ(log.count("Error: trying to decode"), 3u);
}

}  // namespace
