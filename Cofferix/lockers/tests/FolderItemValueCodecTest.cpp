// The locker item value as JSON: one table of values the service may send, and what a value
// written again keeps.
#include <gtest/gtest.h>

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/ResponseDecoding.h"
#include "api/testing/RecordingDoubles.h"
#include "lockers/records/FolderItemValue.h"

namespace {

using cofferix::ConfigVersion;
using cofferix::FolderItemValue;

constexpr const char* kKeys =
    R"("keys":{"container_encryption_secret_key":"ZW5j","container_signing_secret_key":"c2ln",)"
    R"("volume_key":"dm9s+/=="})";

// A value with the required members and `members` added.
QByteArray itemValue(const std::string& members) {
    std::string text = std::string(R"({"item_id":"0a1b",)") + kKeys + R"(,"crypto_version":1)";
    if (!members.empty()) {
        text += "," + members;
    }
    return QByteArray::fromStdString(text + "}");
}

struct CodecCase {
    const char* name;
    QByteArray json;
    bool decodes;
    std::optional<std::string> itemName;
    std::optional<ConfigVersion> configVersion;
    bool markedForDeletion;
};

void PrintTo(const CodecCase& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<CodecCase>& codecCases() {
    static const std::vector<CodecCase> cases = {
        {"NullNameAndShard", itemValue(R"("name":null,"shard_url":null)"), true, std::nullopt,
         std::nullopt, false},
        {"NameAndNoConfigVersion", itemValue(R"("name":"Work")"), true, "Work", std::nullopt,
         false},
        {"ConfigVersion2", itemValue(R"("config_version":"2.0.0")"), true, std::nullopt,
         ConfigVersion::v2, false},
        {"ConfigVersionBareNumberText", itemValue(R"("config_version":"3")"), false, {}, {}, false},
        {"ConfigVersionNull", itemValue(R"("config_version":null)"), true, std::nullopt,
         std::nullopt, false},
        {"MarkedForDeletion", itemValue(R"("marked_for_deletion":true,"config_version":"3.0.0")"),
         true, std::nullopt, ConfigVersion::v3, true},
        {"CryptoVersionText",
         QByteArray::fromStdString(std::string(R"({"item_id":"0a1b",)") + kKeys +
                                   R"(,"crypto_version":"1"})"),
         false,
         {},
         {},
         false},
        {"CryptoVersionBeyond32Bits",
         QByteArray::fromStdString(std::string(R"({"item_id":"0a1b",)") + kKeys +
                                   R"(,"crypto_version":4294967297})"),
         false,
         {},
         {},
         false},
        {"NoCryptoVersion",
         QByteArray::fromStdString(std::string(R"({"item_id":"0a1b",)") + kKeys + "}"),
         false,
         {},
         {},
         false},
        {"NoItemId",
         QByteArray::fromStdString(std::string("{") + kKeys + R"(,"crypto_version":1})"),
         false,
         {},
         {},
         false},
        {"KeyMissing",
         R"({"item_id":"0a1b","keys":{"container_encryption_secret_key":"ZW5j",)"
         R"("volume_key":"dm9s"},"crypto_version":1})",
         false,
         {},
         {},
         false},
        {"KeyNotText",
         R"({"item_id":"0a1b","keys":{"container_encryption_secret_key":"ZW5j",)"
         R"("container_signing_secret_key":7,"volume_key":"dm9s"},"crypto_version":1})",
         false,
         {},
         {},
         false},
        {"MarkedForDeletionNotBoolean",
         itemValue(R"("marked_for_deletion":"yes")"),
         false,
         {},
         {},
         false},
    };
    return cases;
}

class FolderItemValueCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(FolderItemValueCodecTest, DecodesWholeOrNotAtAllAndWritesNoNulls) {
    const CodecCase& row = GetParam();
    apitest::LogCapture log;
    const auto value = cofferix::decode<FolderItemValue>(row.json, true, log.logger());
    if (!row.decodes) {
        EXPECT_FALSE(value);
        EXPECT_EQ(log.count("Error: trying to decode FolderItemValue"), 1u);
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(value->id, "0a1b");
    EXPECT_EQ(value->name, row.itemName);
    EXPECT_EQ(value->configVersion, row.configVersion);
    EXPECT_EQ(value->cryptoVersion, 1);
    EXPECT_EQ(value->markedForDeletion, row.markedForDeletion);
    EXPECT_EQ(value->keys.volumeKey.text(), "dm9s+/==");
    EXPECT_EQ(value->keys.signingSecretKey.text(), "c2ln");

    const auto bytes = cofferix::encode(*value, log.logger());
    ASSERT_TRUE(bytes);
    const auto written = nlohmann::json::parse(bytes->toStdString());
    for (const char* optional : {"name", "config_version", "shard_url"}) {
        if (written.contains(optional)) {
            EXPECT_FALSE(written[optional].is_null()) << optional;
        }
    }
    EXPECT_EQ(written.contains("name"), row.itemName.has_value());
    EXPECT_EQ(written.contains("config_version"), row.configVersion.has_value());
    EXPECT_FALSE(written.contains("shard_url"));
    EXPECT_EQ(written.at("marked_for_deletion"), row.markedForDeletion);
    EXPECT_EQ(written.at("keys").at("volume_key"), "dm9s+/==");

    const auto again = cofferix::decode<FolderItemValue>(*bytes, true, log.logger());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->markedForDeletion, row.markedForDeletion);
    EXPECT_EQ(again->configVersion, row.configVersion);
}

INSTANTIATE_TEST_SUITE_P(Values, FolderItemValueCodecTest, testing::ValuesIn(codecCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderItemValueCodec, TheDebugTextShowsKeyLengthsOnly) {
    const auto value =
        cofferix::decode<FolderItemValue>(itemValue(R"("shard_url":"https://s")"), false);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->shardUrlPath, "https://s");
    const std::string text = value->debugDescription();
    EXPECT_NE(text.find("key lengths: 4/4/8"), std::string::npos) << text;
    EXPECT_EQ(text.find("dm9s"), std::string::npos);
    EXPECT_EQ(text.find("ZW5j"), std::string::npos);
}

}  // namespace
