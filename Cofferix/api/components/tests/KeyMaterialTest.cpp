/*
 * Checks how initFromKeyMaterial turns encrypted parts, keys and signatures into a LockerItem.
 * Most tests are offline: they build parts from recognisable bytes, assemble an item, write it as
 * JSON and compare the members with the Base64 of their source. A crypto core that can refuse to
 * encode drives the choice of Base64 alphabet and its failure. The last test sends an item with
 * real keys to the service and compares the logged body with the item.
 */
#include <gtest/gtest.h>

#include "ComponentHarness.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/LockerItemKeyMaterial.h"
#include "api/records/JsonWriter.h"

namespace componenttest {
namespace {

using namespace cofferix;
using Bytes = std::vector<std::uint8_t>;

// The library's crypto with Base64 alphabets that yield no text when told to.
class Base64Refusing final : public IdentityCryptoCore {
public:
    // The flags name the alphabets to refuse: (true, false) leaves URL-safe encoding working, and
    // (true, true) leaves none.
    Base64Refusing(bool standard, bool urlSafe) : m_standard(standard), m_urlSafe(urlSafe) {}

    std::string base64Encode(std::span<const std::uint8_t> bytes,
                             CXBase64Variant variant) const override {
        // A refusal is an empty text, not an exception, so the caller has to notice it by looking
        // at the result. Decoding and the encoding of secrets are passed on to the library
        // whatever the flags say.
        const bool refuse = variant == CXBase64Variant::standard ? m_standard : m_urlSafe;
        return refuse ? std::string() : m_library->base64Encode(bytes, variant);
    }

    CXCryptoResult<CXSecretBytes> derivePasswordKey(const CXSecretBytes& p,
                                                    std::span<const std::uint8_t> s,
                                                    CXArgon2Cost c) const override {
        return m_library->derivePasswordKey(p, s, c);
    }
    CXCryptoResult<Bytes> encryptXChaCha20(const CXSecretBytes& k,
                                           std::span<const std::uint8_t> p) const override {
        return m_library->encryptXChaCha20(k, p);
    }
    CXCryptoResult<CXSecretBytes> decryptXChaCha20(const CXSecretBytes& k,
                                                   std::span<const std::uint8_t> m) const override {
        return m_library->decryptXChaCha20(k, m);
    }
    CXCryptoResult<Bytes> sealBox(std::span<const std::uint8_t> r,
                                  std::span<const std::uint8_t> m) const override {
        return m_library->sealBox(r, m);
    }
    CXCryptoResult<CXSecretBytes> openSealedBox(std::span<const std::uint8_t> b,
                                                std::span<const std::uint8_t> p,
                                                const CXSecretBytes& s) const override {
        return m_library->openSealedBox(b, p, s);
    }
    CXCryptoResult<CXSecretBytes> openBox(std::span<const std::uint8_t> b,
                                          std::span<const std::uint8_t> n,
                                          std::span<const std::uint8_t> p,
                                          const CXSecretBytes& s) const override {
        return m_library->openBox(b, n, p, s);
    }
    CXCryptoResult<CXKeyPair> generateEd25519KeyPair() const override {
        return m_library->generateEd25519KeyPair();
    }
    CXCryptoResult<CXKeyPair> generateX25519KeyPair() const override {
        return m_library->generateX25519KeyPair();
    }
    CXCryptoResult<Bytes> convertEd25519PublicKeyToX25519(
        std::span<const std::uint8_t> p) const override {
        return m_library->convertEd25519PublicKeyToX25519(p);
    }
    CXCryptoResult<CXSecretBytes> convertEd25519SecretKeyToX25519(
        const CXSecretBytes& s) const override {
        return m_library->convertEd25519SecretKeyToX25519(s);
    }
    CXCryptoResult<Bytes> signText(const CXSecretBytes& s, std::string_view t) const override {
        return m_library->signText(s, t);
    }
    CXSecretBytes randomBytes(std::size_t n) const override { return m_library->randomBytes(n); }
    CXCryptoResult<Bytes> base64Decode(std::string_view t, CXBase64Variant v) const override {
        return m_library->base64Decode(t, v);
    }
    CXSecretBytes base64EncodeSecret(const CXSecretBytes& b, CXBase64Variant v) const override {
        return m_library->base64EncodeSecret(b, v);
    }
    CXCryptoResult<CXSecretBytes> base64DecodeSecret(const CXSecretBytes& t,
                                                     CXBase64Variant v) const override {
        return m_library->base64DecodeSecret(t, v);
    }

private:
    bool m_standard;
    bool m_urlSafe;
    std::shared_ptr<const IdentityCryptoCore> m_library = IdentityCryptoCore::library();
};

// Each field's bytes are distinct, and hold bytes whose standard and URL-safe Base64 differ.
EncryptedItemParts parts(std::uint8_t seed, const std::string& version) {
    EncryptedItemParts p;
    // Seed and number make a field traceable to its part and place. With seed 0x10 and number 1
    // the bytes fb ff 10 01 encode to "+/8QAQ==" in the standard alphabet and "-_8QAQ==" in the
    // URL-safe one, so the first two characters show which was used.
    const auto bytes = [&](std::uint8_t n) { return Bytes{0xfb, 0xff, seed, n}; };
    p.encryptedPayload = bytes(1);
    p.sealedPayloadKey = bytes(2);
    p.payloadSignature = bytes(3);
    p.editorPayloadSignature = bytes(4);
    p.partPublicKey = bytes(5);
    // The secret key begins with fe ed where the other fields begin with fb ff, so it can be
    // searched for without matching one of them by accident.
    const Bytes secret{0xfe, 0xed, seed, 6};
    p.partSecretKey = CXSecretBytes(secret);
    p.partVersion = version;
    return p;
}

api::LockerItem assemble(const CryptoToolbox& toolbox,
                         const std::optional<api::OrganizationModel>& organization) {
    api::LockerItemKey key;
    key.identityKeyId = "key-id";
    // Seed 0x10 marks the value's parts, 0x20 the secret's and 0x30 the signature over both. A
    // swap between value and secret therefore changes the written text.
    return initFromKeyMaterial(toolbox, "item-id", parts(0x10, "v1"), "option",
                               "XChaCha20-Poly1305-IETF", "1.2.0", parts(0x20, "s1"),
                               Bytes{0xfb, 0xff, 0x30, 7}, key, std::nullopt, std::nullopt,
                               organization, std::nullopt);
}

TEST(KeyMaterialTest, EachMemberComesFromItsSource) {
    const CryptoToolbox toolbox;
    const nlohmann::json item = api::writeValue(assemble(toolbox, std::nullopt));
    const auto b64 = [&](const Bytes& bytes) { return toolbox.encodeBase64(bytes); };
    // The same seeds as in assemble() give the same bytes again. The two places must be changed
    // together.
    const auto value = parts(0x10, "v1");
    const auto secret = parts(0x20, "s1");
    const std::vector<std::pair<std::string, std::string>> table = {
        {"item_id", "item-id"},
        {"value", b64(value.encryptedPayload)},
        {"encrypted_value_key", b64(value.sealedPayloadKey)},
        {"type", "option"},
        {"public_key", b64(value.partPublicKey)},
        {"value_signature", b64(value.payloadSignature)},
        {"editor_signature", b64(value.editorPayloadSignature)},
        {"dek_info", "XChaCha20-Poly1305-IETF"},
        {"version", "1.2.0"},
        {"value_version", "v1"},
        {"secret", b64(secret.encryptedPayload)},
        {"encrypted_secret_key", b64(secret.sealedPayloadKey)},
        {"secret_public_key", b64(secret.partPublicKey)},
        {"secret_signature", b64(secret.payloadSignature)},
        {"secret_editor_signature", b64(secret.editorPayloadSignature)},
        {"value_secret_signature", b64(Bytes{0xfb, 0xff, 0x30, 7})},
        {"secret_version", "s1"},
    };
    for (const auto& [key, expected] : table) {
        // A missing key reads as null here, so it fails the comparison under its own name instead
        // of throwing and hiding the remaining rows.
        EXPECT_EQ(item.value(key, nlohmann::json()), expected) << key;
    }
    // The table, the item key and nothing else: no dates, no organisation keys.
    EXPECT_EQ(item.size(), table.size() + 1) << item.dump();
    // The item key is an object, so it does not fit the table of texts. It is the one extra member
    // in the count above: 17 rows and this make 18.
    EXPECT_TRUE(item.contains("item_key"));
}

TEST(KeyMaterialTest, TheOrganisationsFiveTextsAreCopiedAsTheyStand) {
    const CryptoToolbox toolbox;
    // Three texts hold characters that a second Base64 pass or a change of alphabet would alter,
    // so equality shows that they were copied untouched.
    const api::OrganizationModel organization{"org-key", "item+/=", "secret+/=", "sig1", "sig2"};
    const nlohmann::json item = api::writeValue(assemble(toolbox, organization));
    EXPECT_EQ(item["organization_key_uuid"], "org-key");
    EXPECT_EQ(item["organization_encrypted_item_private_key"], "item+/=");
    EXPECT_EQ(item["organization_encrypted_secret_private_key"], "secret+/=");
    EXPECT_EQ(item["organization_item_signature"], "sig1");
    EXPECT_EQ(item["organization_secret_signature"], "sig2");
}

TEST(KeyMaterialTest, TheUrlSafeAlphabetStandsInOnlyWhenTheStandardOneYieldsNothing) {
    // The standard alphabet yields an empty text here, so the toolbox falls back to the URL-safe
    // one.
    const CryptoToolbox urlSafeOnly(std::make_shared<Base64Refusing>(true, false));
    const auto item = assemble(urlSafeOnly, std::nullopt);
    EXPECT_EQ(item.value, "-_8QAQ==");
    EXPECT_EQ(item.valueSecretSignature, "-_8wBw==");
    // With both alphabets available the same bytes come out in the standard one, so the fallback
    // does not replace the normal choice.
    EXPECT_EQ(assemble(CryptoToolbox(), std::nullopt).value, "+/8QAQ==");

    // With no alphabet left, assembling has to fail with an error instead of producing an item
    // with empty members.
    const CryptoToolbox neither(std::make_shared<Base64Refusing>(true, true));
    try {
        assemble(neither, std::nullopt);
        FAIL() << "assembled without Base64";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::convertToBinFailed);
    }
}

TEST(KeyMaterialTest, ThePartsSecretKeysReachNoMember) {
    const CryptoToolbox toolbox;
    // Searching the whole written item covers its members without naming them, including the
    // nested item key.
    const std::string text = api::writeValue(assemble(toolbox, std::nullopt)).dump();
    for (std::uint8_t seed : {0x10, 0x20}) {
        // These must stay the bytes that parts() gives as the secret key, or the search would look
        // for something that was never there and pass.
        const Bytes secret{0xfe, 0xed, seed, 6};
        for (const auto variant : {CXBase64Variant::standard, CXBase64Variant::urlSafe}) {
            const std::string encoded = toolbox.core().base64Encode(secret, variant);
            // Four bytes fill six Base64 characters, followed by "==". Leaving out the padding
            // also finds the key where it was written without it: for seed 0x10 the search is for
            // "/u0QBg" and then "_u0QBg".
            EXPECT_EQ(text.find(encoded.substr(0, 6)), std::string::npos) << encoded;
        }
        // The unencoded bytes are searched for as well, in case they were copied into a text as
        // they are.
        EXPECT_EQ(text.find(std::string(secret.begin(), secret.end())), std::string::npos);
    }
}

using KeyMaterialServiceTest = ComponentHarness;

TEST_F(KeyMaterialServiceTest, AnAssembledItemIsAcceptedByTheService) {
    const TestItem test = createItem(me);
    const auto posts = sent(kIdentityItemsPath);
    // The log must hold one entry for the path, so creating an item takes a single request with no
    // listing before or after it.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["status"], 201);
    const auto body = nlohmann::json::parse(posts[0]["body"].get<std::string>());
    // Both sides are compared as parsed JSON, so the order of keys does not matter. The item is
    // sent inside an array even when it is the only one.
    EXPECT_EQ(body, nlohmann::json::array({api::writeValue(test.item)}));
}

}  // namespace
}  // namespace componenttest
