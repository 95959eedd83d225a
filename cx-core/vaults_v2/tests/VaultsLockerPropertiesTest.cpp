/*
 * Checks that locker properties survive conversion to JSON and back, and that a spoiled document
 * is refused with the expected exception class, number and text. The tests build a value with
 * create, turn it into JSON through write, in some cases alter that JSON, and hand it to
 * readProperties. A remote locker needs its version and name in the document, while a local one
 * may lack its name and loses its version on reading.
 */
#include <gtest/gtest.h>

#include "cxcrypto/CryptoException.h"
#include "cxcs/CloudStorageApi.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/CxJsonException.h"
#include "support/ExpectThrow.h"
#include "support/ItemDocuments.h"
#include "vaults/VaultsLockerProperties.h"

namespace {

using cxcore::vaults_v2::VaultsLockerProperties;
using nlohmann::json;

const auto kPropertiesLockerId =
    cxuuid::LockerID::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

VaultsLockerProperties readProperties(const json& doc) {
    VaultsLockerProperties properties;
    from_json(doc, properties);
    return properties;
}

json write(const VaultsLockerProperties& properties) {
    json doc;
    to_json(doc, properties);
    return doc;
}

// Both calls get identical arguments, so a difference in the three keys can come only from what
// create draws itself.
TEST(VaultsLockerProperties, CreateDrawsFreshKeys) {
    const auto a = VaultsLockerProperties::create("A", kPropertiesLockerId, {3, 0, 0}, true, 1);
    const auto b = VaultsLockerProperties::create("A", kPropertiesLockerId, {3, 0, 0}, true, 1);
    EXPECT_FALSE(a.containerEncryptionSecretKey == b.containerEncryptionSecretKey);
    EXPECT_FALSE(a.containerSigningSecretKey == b.containerSigningSecretKey);
    EXPECT_FALSE(a.volumeKey.get() == b.volumeKey.get());
    EXPECT_FALSE(a.markedForDeletion);
}

TEST(VaultsLockerProperties, CloudLockerSurvivesWriteAndRead) {
    const auto created =
        VaultsLockerProperties::create("Photos", kPropertiesLockerId, {3, 1, 2}, true, 1);
    const auto doc = write(created);
    EXPECT_EQ(doc["shard_url"], std::string(cxcs::kProdUrl));
    const auto back = readProperties(doc);
    EXPECT_TRUE(back.remote);
    EXPECT_EQ(back.configVersion, (cxutil::Version{3, 1, 2}));
    EXPECT_EQ(back.name, std::optional<std::string>("Photos"));
    EXPECT_TRUE(back.containerEncryptionSecretKey == created.containerEncryptionSecretKey);
    EXPECT_TRUE(back.containerSigningSecretKey == created.containerSigningSecretKey);
    EXPECT_TRUE(back.volumeKey.get() == created.volumeKey.get());
    // Writing the value again and comparing whole documents also covers members that have no check
    // of their own above.
    EXPECT_EQ(write(back), doc);
}

// A local locker's version does not round-trip: 1.0.0 goes in, "3.0.0" is written and 0.0.0 comes
// back.
TEST(VaultsLockerProperties, LocalLockerIsWrittenAsThreeAndReadWithoutVersion) {
    const auto doc =
        write(VaultsLockerProperties::create("L", kPropertiesLockerId, {1, 0, 0}, false, 2));
    EXPECT_EQ(doc["config_version"], "3.0.0");
    EXPECT_EQ(doc["shard_url"], "");
    const auto back = readProperties(doc);
    EXPECT_FALSE(back.remote);
    EXPECT_EQ(back.configVersion, (cxutil::Version{0, 0, 0}));
}

// A missing name is accepted for a local locker but becomes an empty string on the next write, so
// absent and empty can no longer be told apart after that.
TEST(VaultsLockerProperties, LocalLockerWithoutNameHasAnEmptyName) {
    auto doc = write(VaultsLockerProperties::create("L", kPropertiesLockerId, {3, 0, 0}, false, 1));
    doc.erase("name");
    const auto back = readProperties(doc);
    EXPECT_FALSE(back.name);
    EXPECT_EQ(back.debugName(), "");
    EXPECT_EQ(write(back)["name"], "");
}

struct BadDocument {
    std::string name;
    std::function<void(json&)> change;
    // True expects a CryptoException, false a CxJsonException.
    bool crypto;
    std::uint32_t type;
    std::string message;
};

class LockerValueRead : public testing::TestWithParam<BadDocument> {};

// The document reads without error until change edits it, so the refusal comes from that one edit.
// The locker is remote because a local one may lack its name.
TEST_P(LockerValueRead, Fails) {
    const auto& c = GetParam();
    auto doc = write(VaultsLockerProperties::create("C", kPropertiesLockerId, {3, 0, 0}, true, 1));
    c.change(doc);
    if (c.crypto) {
        EXPECT_CX_THROW(readProperties(doc), cxcrypto::CryptoException, c.type, c.message);
    } else {
        EXPECT_CX_THROW(readProperties(doc), cxjson::CxJsonException, c.type, c.message);
    }
}

// A version with two numbers, "3.0", is reported as missing, just like an absent one. A volume key
// of 31 bytes leaves its buffer unfilled, which surfaces as a crypto error although the document
// itself is sound JSON.
INSTANTIATE_TEST_SUITE_P(
    Table, LockerValueRead,
    testing::Values(
        BadDocument{"cloud_without_version", [](json& d) { d.erase("config_version"); }, false,
                    1006, "config_version field is missing"},
        BadDocument{"cloud_version_two_numbers", [](json& d) { d["config_version"] = "3.0"; },
                    false, 1006, "config_version field is missing"},
        BadDocument{"cloud_without_name", [](json& d) { d.erase("name"); }, false, 1044,
                    "name field is missing"},
        BadDocument{"without_item_id", [](json& d) { d.erase("item_id"); }, false, 1029,
                    "item_id field is missing"},
        BadDocument{"keys_text", [](json& d) { d["keys"] = "k"; }, false, 1000,
                    "Invalid datatype for key keys. Expected datatype object"},
        BadDocument{"volume_key_31_bytes",
                    [](json& d) { d["keys"]["volume_key"] = vaultstest::b64OfSize(31); }, true,
                    2000, "Not enough data to fill buffer while decoding from base64"},
        BadDocument{"marked_number", [](json& d) { d["marked_for_deletion"] = 1; }, false, 1000,
                    "Invalid datatype for key marked_for_deletion. Expected datatype bool"}),
    [](const testing::TestParamInfo<BadDocument>& info) { return info.param.name; });

TEST(VaultsLockerProperties, CryptoVersionFractionIsCut) {
    auto doc = write(VaultsLockerProperties::create("C", kPropertiesLockerId, {3, 0, 0}, true, 1));
    // The fraction is dropped, not rounded: 2.7 gives 2 where rounding would give 3.
    doc["crypto_version"] = 2.7;
    EXPECT_EQ(readProperties(doc).cryptoVersion, 2);
}

}  // namespace
