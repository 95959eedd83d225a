/*
 * Creates items for a personal and a business identity and checks the JSON that create_items
 * writes. Three parameterised suites walk tables of JSON pointers: one for the decoded sizes, one
 * for which key signed which text, and one for which key pair opens which sealed box and what lies
 * inside. Each table runs once per kind of identity, and rows marked businessOnly must be absent
 * from a personal item. The tests after them cover random and default values, values given by the
 * caller, and the members that separate the two kinds.
 */
#include <gtest/gtest.h>

#include <regex>

#include "cxuuid/Uuid.h"
#include "support/Items.h"
#include "zkapi/item/CreateItems.h"

namespace {

using namespace vaultstest;
namespace item = zkapi::vaults_v2::item;
using nlohmann::json;

// Crossed with each table by testing::Combine, so a new table row yields two tests, one per kind.
enum class Kind { Personal, Business };

std::string kindName(Kind kind) {
    return kind == Kind::Personal ? "Personal" : "Business";
}

TestIdentity makeIdentity(Kind kind) {
    return kind == Kind::Personal ? personalIdentity() : businessIdentity();
}

// Reads a string by JSON pointer, so nested members such as /item_key/item_signature need no
// special case. A missing member or one that is not a string throws and fails the test.
std::string at(const json& object, const std::string& pointer) {
    return object.at(json::json_pointer(pointer)).get<std::string>();
}

// An item with an empty value, so the value's length is the cipher's overhead alone.
ServedItem emptyItem(const TestIdentity& writer) {
    return createdBy(writer, "");
}

// One row of the size table: where the value is, how many bytes its Base64 text decodes to, and
// whether it exists for a business identity alone.
struct LengthCase {
    std::string pointer;
    std::size_t bytes;
    bool businessOnly = false;
};

class CreatedLengths : public testing::TestWithParam<std::tuple<Kind, LengthCase>> {};

TEST_P(CreatedLengths, EveryWrittenValueDecodesToItsSize) {
    const auto& [kind, c] = GetParam();
    const ServedItem created = emptyItem(makeIdentity(kind));
    // For a personal identity the row turns into a check of absence. The return must come before
    // the read below, which would throw on the missing member.
    if (c.businessOnly && kind == Kind::Personal) {
        EXPECT_FALSE(created.json.contains(json::json_pointer(c.pointer)));
        return;
    }
    const std::string text = at(created.json, c.pointer);
    EXPECT_EQ(decodedSize(text), c.bytes) << text;
    // The length of padded Base64, four characters for each started group of three bytes. For 32
    // bytes that is 34 / 3 = 11 groups and 44 characters, for 64 bytes 88, and for 112 bytes 152.
    // Unpadded text would fail here even though it decodes to the right size.
    EXPECT_EQ(text.size(), (c.bytes + 2) / 3 * 4);
}

// The sizes follow from the formats. A sealed box adds 48 bytes, a 32-byte ephemeral public key
// and a 16-byte tag, so a 32-byte key gives 80 and a 64-byte secret key 112. XChaCha20-Poly1305
// adds a 24-byte nonce and a 16-byte tag, so the empty value takes 40 bytes, and the secret, which
// holds the two characters {}, takes 42. Signatures are 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, CreatedLengths,
    testing::Combine(
        testing::Values(Kind::Personal, Kind::Business),
        testing::Values(
            LengthCase{"/public_key", 32}, LengthCase{"/secret_public_key", 32},
            LengthCase{"/value_signature", 64}, LengthCase{"/editor_signature", 64},
            LengthCase{"/secret_signature", 64}, LengthCase{"/secret_editor_signature", 64},
            LengthCase{"/value_secret_signature", 64}, LengthCase{"/encrypted_value_key", 80},
            LengthCase{"/encrypted_secret_key", 80}, LengthCase{"/value", 40},
            LengthCase{"/secret", 42}, LengthCase{"/item_key/encrypted_item_private_key", 112},
            LengthCase{"/item_key/encrypted_secret_private_key", 112},
            LengthCase{"/item_key/item_signature", 64},
            LengthCase{"/item_key/sharer_signature", 64},
            LengthCase{"/item_key/secret_sharer_signature", 64},
            LengthCase{"/item_key/secret_signature", 64},
            LengthCase{"/item_key/item_secret_signature", 64},
            LengthCase{"/organization_encrypted_item_private_key", 112, true},
            LengthCase{"/organization_encrypted_secret_private_key", 112, true},
            LengthCase{"/organization_item_signature", 64, true},
            LengthCase{"/organization_secret_signature", 64, true})),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so each slash of the pointer
        // becomes an underscore: /item_key/item_signature for a personal identity is named
        // Personal_item_key_item_signature. Pointers within a table must stay distinct after this,
        // because duplicate test names are refused.
        std::string name = kindName(std::get<0>(info.param)) + std::get<1>(info.param).pointer;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Names the key pair that made a signature: the pair of the item, the pair of its secret part, or
// the identity pair of the writer.
enum class Signer { Item, Secret, Identity };

// One row of the signature table. Both signature and signedText are JSON pointers into the same
// created item.
struct SignatureCase {
    std::string signature;
    std::string signedText;
    Signer signer;
    bool businessOnly = false;
};

class CreatedSignatures : public testing::TestWithParam<std::tuple<Kind, SignatureCase>> {};

TEST_P(CreatedSignatures, VerifyWithTheKeyOfTheirSigner) {
    const auto& [kind, c] = GetParam();
    const TestIdentity writer = makeIdentity(kind);
    const ServedItem created = createdBy(writer);
    if (c.businessOnly && kind == Kind::Personal) {
        EXPECT_FALSE(created.json.contains(json::json_pointer(c.signature)));
        return;
    }
    // The item and secret pairs are made anew for the item and come with it, while the identity
    // pair comes from the writer. The reference stays valid because both objects live until the
    // end of the test.
    const RawPair& signer = c.signer == Signer::Item     ? created.itemPair
                            : c.signer == Signer::Secret ? created.secretPair
                                                         : writer.keys;
    const std::string text = at(created.json, c.signedText);
    const std::string signature = at(created.json, c.signature);
    EXPECT_TRUE(verifies(signer.publicKey, text, signature));
    // Over the Base64 text as sent, not over its decoded bytes.
    const auto decoded = fromB64(text).value();
    EXPECT_FALSE(
        verifies(signer.publicKey, std::string(decoded.begin(), decoded.end()), signature));
}

// The same text is often signed more than once with different keys. /value is signed by the item
// pair and by the identity, and /secret by the secret pair, the identity and also the item pair,
// which ties the secret part to its item. The organization texts carry an identity signature. A
// row with the wrong signer fails, since each signature is checked against a single key.
INSTANTIATE_TEST_SUITE_P(
    Table, CreatedSignatures,
    testing::Combine(
        testing::Values(Kind::Personal, Kind::Business),
        testing::Values(
            SignatureCase{"/value_signature", "/value", Signer::Item},
            SignatureCase{"/editor_signature", "/value", Signer::Identity},
            SignatureCase{"/secret_signature", "/secret", Signer::Secret},
            SignatureCase{"/secret_editor_signature", "/secret", Signer::Identity},
            SignatureCase{"/value_secret_signature", "/secret", Signer::Item},
            SignatureCase{"/item_key/item_signature", "/item_key/encrypted_item_private_key",
                          Signer::Item},
            SignatureCase{"/item_key/sharer_signature", "/item_key/encrypted_item_private_key",
                          Signer::Identity},
            SignatureCase{"/item_key/secret_sharer_signature",
                          "/item_key/encrypted_secret_private_key", Signer::Identity},
            SignatureCase{"/item_key/secret_signature", "/item_key/encrypted_secret_private_key",
                          Signer::Secret},
            SignatureCase{"/item_key/item_secret_signature",
                          "/item_key/encrypted_secret_private_key", Signer::Item},
            SignatureCase{"/organization_item_signature",
                          "/organization_encrypted_item_private_key", Signer::Identity, true},
            SignatureCase{"/organization_secret_signature",
                          "/organization_encrypted_secret_private_key", Signer::Identity, true})),
    [](const auto& info) {
        std::string name = kindName(std::get<0>(info.param)) + std::get<1>(info.param).signature;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// One row of the sealed box table: the pointer to the box, the pair that must open it, and the
// content expected inside. Content selects how the opened bytes are checked, because secret keys
// can be compared directly while symmetric keys are tested by decrypting with them.
struct SealCase {
    std::string box;
    enum Recipient {
        ItemRecipient,
        SecretRecipient,
        ItemPair,
        SecretPair,
        Organization,
        OrganizationSecret
    } recipient;
    enum Content { ItemSecretKey, SecretSecretKey, ValueKey, SecretKey } content;
    bool businessOnly = false;
};

class CreatedSeals : public testing::TestWithParam<std::tuple<Kind, SealCase>> {};

TEST_P(CreatedSeals, OpenForTheirRecipientOnly) {
    const auto& [kind, c] = GetParam();
    const TestIdentity writer = makeIdentity(kind);
    const ServedItem created = createdBy(writer);
    if (c.businessOnly && kind == Kind::Personal) {
        EXPECT_FALSE(created.json.contains(json::json_pointer(c.box)));
        return;
    }
    const RawPair* recipient = nullptr;
    switch (c.recipient) {
        case SealCase::ItemRecipient:
            recipient = &writer.itemRecipient();
            break;
        case SealCase::SecretRecipient:
            // A personal identity has no root folder secret pair, so its own identity pair is the
            // recipient. A business identity must use the folder's pair.
            recipient = writer.rootFolderSecret ? &*writer.rootFolderSecret : &writer.keys;
            break;
        case SealCase::ItemPair:
            recipient = &created.itemPair;
            break;
        case SealCase::SecretPair:
            recipient = &created.secretPair;
            break;
        case SealCase::Organization:
            // The organization pairs exist for a business identity. Dereferencing them is valid
            // because rows with this recipient are marked businessOnly and a personal identity has
            // returned above.
            recipient = &*writer.organization;
            break;
        case SealCase::OrganizationSecret:
            recipient = &*writer.organizationSecret;
            break;
    }
    std::string box = at(created.json, c.box);
    const auto opened = openSealed(*recipient, box);
    // Asserted, since the checks below dereference the opened bytes.
    ASSERT_TRUE(opened.has_value());
    switch (c.content) {
        case SealCase::ItemSecretKey:
            EXPECT_EQ(*opened, created.itemPair.secretKey);
            break;
        case SealCase::SecretSecretKey:
            EXPECT_EQ(*opened, created.secretPair.secretKey);
            break;
        case SealCase::ValueKey:
            // The value key is random and is not kept by the test, so it is proved by use: it must
            // decrypt /value to the plain bytes the item was made from.
            EXPECT_EQ(decryptXChaCha(*opened, at(created.json, "/value")), created.plain);
            break;
        case SealCase::SecretKey:
            // The secret part has a default content of {}, the two bytes that also explain the
            // size of 42 in the size table.
            EXPECT_EQ(decryptXChaCha(*opened, at(created.json, "/secret")),
                      (std::vector<unsigned char>{'{', '}'}));
            break;
    }
    // A fresh pair that has nothing to do with the item must not open the box. Without this check,
    // a helper that opened anything would go unnoticed.
    EXPECT_FALSE(openSealed(newSigningPair(), box).has_value());
    if (kind == Kind::Business &&
        (c.recipient == SealCase::ItemRecipient || c.recipient == SealCase::SecretRecipient)) {
        // Never to the personal key of a business user.
        EXPECT_FALSE(openSealed(writer.keys, box).has_value());
    }
}

// The chain a reader follows is visible in the rows: the recipient's pair opens the item secret
// key, the item pair opens the value key, and the value key decrypts the value. The secret part
// has a parallel chain with its own pair. The organization rows hold the same two secret keys,
// sealed again for the organization's pairs.
INSTANTIATE_TEST_SUITE_P(
    Table, CreatedSeals,
    testing::Combine(
        testing::Values(Kind::Personal, Kind::Business),
        testing::Values(SealCase{"/item_key/encrypted_item_private_key", SealCase::ItemRecipient,
                                 SealCase::ItemSecretKey},
                        SealCase{"/item_key/encrypted_secret_private_key",
                                 SealCase::SecretRecipient, SealCase::SecretSecretKey},
                        SealCase{"/encrypted_value_key", SealCase::ItemPair, SealCase::ValueKey},
                        SealCase{"/encrypted_secret_key", SealCase::SecretPair,
                                 SealCase::SecretKey},
                        SealCase{"/organization_encrypted_item_private_key", SealCase::Organization,
                                 SealCase::ItemSecretKey, true},
                        SealCase{"/organization_encrypted_secret_private_key",
                                 SealCase::OrganizationSecret, SealCase::SecretSecretKey, true})),
    [](const auto& info) {
        std::string name = kindName(std::get<0>(info.param)) + std::get<1>(info.param).box;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Both calls get the same input and pairs, so whatever differs between the results comes from
// randomness inside create. Nonces, symmetric keys and the ephemeral keys of sealed boxes must be
// drawn anew each time; a repeated ciphertext would mean that one of them was reused.
TEST(CreateItems, SameKeyPairsGiveTheSamePublicKeysButFreshCiphertexts) {
    const TestIdentity writer = personalIdentity();
    const RawPair itemPair = newSigningPair();
    const RawPair secretPair = newSigningPair();
    item::input_create_items input;
    input.value = {std::byte{1}, std::byte{2}};
    const json a = item::create_items::create(writer.data(), input, toKeyPair(itemPair),
                                              toKeyPair(secretPair), std::nullopt);
    const json b = item::create_items::create(writer.data(), input, toKeyPair(itemPair),
                                              toKeyPair(secretPair), std::nullopt);
    EXPECT_EQ(a["public_key"], b["public_key"]);
    EXPECT_EQ(a["secret_public_key"], b["secret_public_key"]);
    EXPECT_EQ(a["public_key"], toB64(itemPair.publicKey));
    for (const char* key : {"value", "secret", "encrypted_value_key", "encrypted_secret_key"}) {
        EXPECT_NE(a[key], b[key]) << key;
    }
    EXPECT_NE(a["item_key"]["encrypted_item_private_key"],
              b["item_key"]["encrypted_item_private_key"]);
}

TEST(CreateItems, IdentifierAndVersionsDefaultToAFreshUuidAndOneUtcStamp) {
    const TestIdentity writer = personalIdentity();
    // The empty input and the three nullopt arguments leave the identifier, the versions, both key
    // pairs and the folder to create.
    const json created =
        item::create_items::create(writer.data(), {}, std::nullopt, std::nullopt, std::nullopt);
    const std::string id = created["item_id"];
    // Parsing and printing the identifier must give the same text, which also rejects a valid UUID
    // written in another form, such as upper case.
    EXPECT_EQ(cxuuid::toString(cxuuid::fromString(id)), id);
    // In the 8-4-4-4-12 layout, two groups and two hyphens take 8 + 1 + 4 + 1 = 14 characters, so
    // index 14 is the version digit, and 4 marks a random UUID.
    EXPECT_EQ(id[14], '4');
    // Equality down to the microsecond shows that one time stamp serves both versions. Two
    // separate clock readings would differ now and then.
    EXPECT_EQ(created["value_version"], created["secret_version"]);
    // The pattern asks for a space between date and time, exactly six fractional digits and no
    // zone suffix. regex_match has to cover the whole text, so a trailing letter would fail.
    EXPECT_TRUE(std::regex_match(created["value_version"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6})")));
    EXPECT_EQ(created["version"], "1.2.0");
    EXPECT_EQ(created["item_key"]["version"], "1.2.0");
    EXPECT_EQ(created["dek_info"], "XChaCha20-Poly1305-IETF");
    EXPECT_EQ(created["item_key"]["dek_info"], "XChaCha20-Poly1305-IETF");
    EXPECT_EQ(created["item_key"]["identity_key_id"], kIdentityKeyId);
    EXPECT_EQ(created["type"], "item");
}

TEST(CreateItems, GivenIdentifierVersionsAndFolderAreWrittenUnchanged) {
    // A business identity gives the folder check its weight: without an argument such an item gets
    // the root folder's id, so folder-9 shows that a given folder takes precedence.
    const TestIdentity writer = businessIdentity();
    item::input_create_items input{.item_id = "Given-Id",
                                   .value_version = "v1",
                                   .value = {},
                                   .type = zkapi::item_type::folder,
                                   .secret_version = "s1"};
    const json created =
        item::create_items::create(writer.data(), input, std::nullopt, std::nullopt, "folder-9");
    // The given identifier is no UUID and has mixed case, so this also shows that create neither
    // validates nor normalises it.
    EXPECT_EQ(created["item_id"], "Given-Id");
    EXPECT_EQ(created["value_version"], "v1");
    EXPECT_EQ(created["secret_version"], "s1");
    EXPECT_EQ(created["type"], "folder");
    EXPECT_EQ(created["item_key"]["folder_id"], "folder-9");
}

TEST(CreateItems, OrganisationMembersAndRootFolderOnlyForABusinessIdentity) {
    const json personal = createdBy(personalIdentity()).json;
    const json business = createdBy(businessIdentity()).json;
    EXPECT_FALSE(personal["item_key"].contains("folder_id"));
    EXPECT_EQ(business["item_key"]["folder_id"], kRootFolderId);
    EXPECT_EQ(business["organization_key_uuid"], kOrganizationKeyId);
    EXPECT_FALSE(business.contains("organization_key"));
    // rfind with position 0 matches at the start of the key alone, which makes it a prefix test.
    for (const auto& [key, value] : personal.items()) {
        EXPECT_EQ(key.rfind("organization_", 0), std::string::npos) << key;
    }
    // The five extra members are organization_key_uuid, the two sealed organization private keys
    // and their two signatures. folder_id does not count, as it lies inside item_key. A new
    // top-level member for one kind alone changes this number.
    EXPECT_EQ(business.size(), personal.size() + 5);
    for (const auto& [key, value] : business.items()) {
        // item_key is the one nested object. Any other member that came out as null, a number or
        // an object would fail here, so absent values have to be left out and not written as null.
        if (key != "item_key") {
            EXPECT_TRUE(value.is_string()) << key;
        }
    }
}

}  // namespace
