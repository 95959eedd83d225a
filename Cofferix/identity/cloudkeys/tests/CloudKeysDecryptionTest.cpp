#include <gtest/gtest.h>

#include <functional>

#include "CloudKeysFixture.h"
#include "api/records/DecodingError.h"
#include "identity/cloudkeys/CloudKeysForms.h"

namespace cloudkeystest {
namespace {

using cofferix::CloudKeys;
using cofferix::CommonError;

class CloudKeysDecryption : public CloudKeysFixture {
protected:
    std::vector<std::uint8_t> identityKeyBytes() const { return me.keys.publicKey; }
    std::vector<std::uint8_t> x25519Key() const {
        return m_toolbox->convertEd25519PublicKeyToCurve25519(me.keys.publicKey);
    }
    std::string encrypted(const std::string& plain, std::span<const std::uint8_t> key) const {
        auto sealed = CXIdentityCrypto::encryptXChaCha20(
            CXSecretBytes(key),
            std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
        return CXIdentityCrypto::base64Encode(sealed.value(), CXBase64Variant::standard);
    }
};

// What one stored value gives: the record, or the error case (unknown for the JSON decoder's).
struct Row {
    const char* name;
    std::function<CloudKeys()> open;
    std::optional<CommonError::Case> failure;
};

std::optional<CommonError::Case> outcomeOf(const Row& row, CloudKeys& keys) {
    try {
        keys = row.open();
        return std::nullopt;
    } catch (const CommonError& error) {
        return error.kind();
    } catch (const api::DecodingError&) {
        return CommonError::Case::unknown;
    }
}

TEST_F(CloudKeysDecryption, TheStoredFormsOpenOnlyForTheIdentity) {
    const CloudKeys keys = sampleKeys();
    const std::string publicKey = identityPublicKey();
    const auto key = identityKeyBytes();
    const auto stranger = m_toolbox->generateSigningKeyPair();
    const std::string strangerKey = m_toolbox->encodeBase64(stranger.publicKey);
    const std::vector<std::uint8_t> shortKey(key.begin(), key.begin() + 31);
    const std::string shortKeyText = m_toolbox->encodeBase64(shortKey);
    const auto& sk = me.keys.secretKey;
    const auto& d = *m_decryptor;
    const std::vector<Row> rows{
        {"v2 URL-safe",
         [&] { return d.decrypted(publicKey, keyedForm(keys, key, CXBase64Variant::urlSafe)); },
         std::nullopt},
        {"v2 standard",
         [&] { return d.decrypted(publicKey, keyedForm(keys, key, CXBase64Variant::standard)); },
         std::nullopt},
        {"v2 URL-safe identity key text",
         [&] {
             return d.decrypted(CXIdentityCrypto::base64Encode(key, CXBase64Variant::urlSafe),
                                keyedForm(keys, key, CXBase64Variant::standard));
         },
         std::nullopt},
        {"v2 without public_key",
         [&] {
             return d.decrypted(publicKey, encrypted(R"({"private_key":"cHJpdmF0ZQ=="})", key));
         },
         CommonError::Case::unknown},
        {"v2 not JSON", [&] { return d.decrypted(publicKey, encrypted("private", key)); },
         CommonError::Case::unknown},
        {"v2 not UTF-8", [&] { return d.decrypted(publicKey, encrypted("\xff\xfe{}", key)); },
         CommonError::Case::failedToDecode},
        {"v2 under another key",
         [&] {
             return d.decrypted(publicKey,
                                keyedForm(keys, stranger.publicKey, CXBase64Variant::standard));
         },
         CommonError::Case::failedToDecryptMessage},
        {"v2 with a 31-byte identity key",
         [&] { return d.decrypted(shortKeyText, keyedForm(keys, key, CXBase64Variant::standard)); },
         CommonError::Case::failedToDecryptMessage},
        {"v2 too short", [&] { return d.decrypted(publicKey, m_toolbox->encodeBase64(shortKey)); },
         CommonError::Case::failedToDecryptMessage},
        {"v2 not Base64", [&] { return d.decrypted(publicKey, "not base64 at all!"); },
         CommonError::Case::convertToBinFailed},
        {"v2 identity key not Base64",
         [&] { return d.decrypted("%%%", keyedForm(keys, key, CXBase64Variant::standard)); },
         CommonError::Case::convertToBinFailed},
        {"v3 standard",
         [&] {
             return d.opened(publicKey, sk,
                             sealedForm(keys, x25519Key(), CXBase64Variant::standard));
         },
         std::nullopt},
        {"v3 URL-safe",
         [&] {
             return d.opened(publicKey, sk,
                             sealedForm(keys, x25519Key(), CXBase64Variant::urlSafe));
         },
         std::nullopt},
        {"v3 sealed to another identity",
         [&] {
             return d.opened(
                 publicKey, sk,
                 sealedForm(keys,
                            m_toolbox->convertEd25519PublicKeyToCurve25519(stranger.publicKey),
                            CXBase64Variant::standard));
         },
         CommonError::Case::failedToDecryptMessage},
        {"v3 opened with another identity",
         [&] {
             return d.opened(strangerKey, stranger.secretKey,
                             sealedForm(keys, x25519Key(), CXBase64Variant::standard));
         },
         CommonError::Case::failedToDecryptMessage},
        {"v3 with a 31-byte identity key",
         [&] {
             return d.opened(shortKeyText, sk,
                             sealedForm(keys, x25519Key(), CXBase64Variant::standard));
         },
         CommonError::Case::failedToDecryptMessage},
        {"v3 too short", [&] { return d.opened(publicKey, sk, m_toolbox->encodeBase64(shortKey)); },
         CommonError::Case::failedToDecryptMessage},
        {"v3 not Base64", [&] { return d.opened(publicKey, sk, "***"); },
         CommonError::Case::convertToBinFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CloudKeys opened;
        EXPECT_EQ(outcomeOf(row, opened), row.failure);
        if (!row.failure) {
            EXPECT_EQ(opened.privateKey.text(), keys.privateKey.text());
            EXPECT_EQ(opened.publicKey, keys.publicKey);
        }
    }
}

TEST_F(CloudKeysDecryption, TheStreamLogsItsOutcomeWithoutTheKeys) {
    const CloudKeys keys = sampleKeys();
    const auto opened = componenttest::await(m_decryptor->decryptCloudKeys(
        identityPublicKey(),
        {"cloud_keys_v2", keyedForm(keys, me.keys.publicKey, CXBase64Variant::urlSafe)}));
    ASSERT_EQ(opened.values.size(), 1u);
    EXPECT_TRUE(opened.completed);
    EXPECT_EQ(m_log.count("Clould keys: decryption of cloud_keys_v2 success"), 1u);

    const auto stranger = m_toolbox->generateSigningKeyPair();
    const auto refused = componenttest::await(m_decryptor->decryptCloudKeys(
        identityPublicKey(),
        {"cloud_keys_v2", keyedForm(keys, stranger.publicKey, CXBase64Variant::standard)}));
    EXPECT_TRUE(refused.failedWith(CommonError::Case::failedToDecryptMessage));
    EXPECT_EQ(
        m_log.count("Clould keys: decryption of cloud_keys_v2 failed Failed to decrypt message"),
        1u);
    for (const auto& line : m_log.lines()) {
        EXPECT_EQ(line.find(keys.privateKey.text()), std::string::npos) << line;
    }
}

TEST_F(CloudKeysDecryption, TheStorageValueIsThePlainRecord) {
    const CloudKeys keys = sampleKeys();
    const auto value = cofferix::cloudKeysStorageValue(keys);
    EXPECT_EQ(value.key, "cloud_keys");
    const auto back = cofferix::cloudKeysFromPlaintext(CXSecretBytes::fromText(value.value));
    EXPECT_EQ(back.privateKey.text(), keys.privateKey.text());
    EXPECT_EQ(back.publicKey, keys.publicKey);
    EXPECT_EQ(
        nlohmann::json::parse(value.value),
        (nlohmann::json{{"private_key", keys.privateKey.text()}, {"public_key", keys.publicKey}}));
    EXPECT_THROW(cofferix::cloudKeysStorageValue({CXSecretBytes::fromText("\xff"), "x"}),
                 CommonError);
}

}  // namespace
}  // namespace cloudkeystest
