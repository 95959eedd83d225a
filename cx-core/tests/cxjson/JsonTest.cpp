#include <gtest/gtest.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxjson/Json.h"
#include "support/ExpectThrow.h"
#include "support/LogCapture.h"

namespace {

using cxjson::CxJsonException;
using nlohmann::json;

TEST(Json, RequiredMembersOfTheRightType) {
    const json value = json::parse(R"({"items": [], "metadata": null, "tree": {"a": 1}})");
    EXPECT_EQ(cxjson::getArray(value, "items"), json::array());
    EXPECT_TRUE(cxjson::getObjectOrNull(value, "metadata").is_null());
    EXPECT_EQ(cxjson::getObject(value, "tree"), json::parse(R"({"a": 1})"));
    EXPECT_EQ(cxjson::getObjectOrNull(value, "tree"), json::parse(R"({"a": 1})"));
}

TEST(Json, TakingAnArrayChecksAsGettingAndMovesItOut) {
    json value = json::parse(R"({"items": [1, "two"], "tree": {}})");
    EXPECT_EQ(cxjson::takeArray(value, "items"), json::parse(R"([1, "two"])"));
    EXPECT_TRUE(value["items"].is_null());
    EXPECT_CX_THROW(cxjson::takeArray(value, "tree"), CxJsonException,
                    CxJsonException::InvalidDatatype,
                    "Invalid datatype for key tree. Expected datatype array");
    EXPECT_CX_THROW(cxjson::takeArray(value, "missing"), CxJsonException,
                    cxjson::keys::errorCodeForKey("missing"), "missing field is missing");
}

struct TypeCase {
    std::string body;
    std::string key;
    std::function<void(const json&, std::string_view)> get;
    std::string expected;
};

class JsonWrongType : public testing::TestWithParam<TypeCase> {};

TEST_P(JsonWrongType, RaisesInvalidDatatypeNamingTheType) {
    const auto& c = GetParam();
    EXPECT_CX_THROW(c.get(json::parse(c.body), c.key), CxJsonException,
                    CxJsonException::InvalidDatatype,
                    "Invalid datatype for key " + c.key + ". Expected datatype " + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonWrongType,
    testing::Values(
        TypeCase{R"({"items": {}})", "items", [](auto& v, auto k) { cxjson::getArray(v, k); },
                 "array"},
        TypeCase{R"({"tree": []})", "tree", [](auto& v, auto k) { cxjson::getObject(v, k); },
                 "object"},
        TypeCase{R"({"metadata": 5})", "metadata",
                 [](auto& v, auto k) { cxjson::getObjectOrNull(v, k); }, "object or null"},
        TypeCase{R"({"url": 5})", "url",
                 [](auto& v, auto k) { cxjson::getValue<std::string>(v, k); }, "string"},
        TypeCase{R"({"size": "5"})", "size",
                 [](auto& v, auto k) { cxjson::getValue<std::uint64_t>(v, k); }, "number"},
        TypeCase{R"({"size": -1})", "size",
                 [](auto& v, auto k) { cxjson::getValue<std::uint64_t>(v, k); }, "number"},
        TypeCase{R"({"size": 4294967296})", "size",
                 [](auto& v, auto k) { cxjson::getValue<std::uint32_t>(v, k); }, "number"},
        TypeCase{R"({"size": 1e30})", "size",
                 [](auto& v, auto k) { cxjson::getValue<std::int64_t>(v, k); }, "number"},
        TypeCase{R"({"isDeleted": 1})", "isDeleted",
                 [](auto& v, auto k) { cxjson::getValue<bool>(v, k); }, "bool"},
        TypeCase{R"({"isDeleted": "x"})", "isDeleted",
                 [](auto& v, auto k) { cxjson::getOptionalValue<bool>(v, k); }, "bool"}));

struct MissingCase {
    std::string key;
    std::uint32_t code;
};

class JsonMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(JsonMissing, RaisesTheKeysOwnCode) {
    const auto& c = GetParam();
    EXPECT_CX_THROW(cxjson::getValue<std::string>(json::object(), c.key), CxJsonException, c.code,
                    c.key + " field is missing");
    EXPECT_CX_THROW(cxjson::getArray(json::array(), c.key), CxJsonException, c.code,
                    c.key + " field is missing");
    EXPECT_EQ(cxjson::keys::errorCodeForKey(c.key), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonMissing,
    testing::Values(MissingCase{"items", 1034}, MissingCase{"url", 1079}, MissingCase{"page", 1050},
                    MissingCase{"pages", 1050}, MissingCase{"user_id", 1081},
                    MissingCase{"userId", 1081}, MissingCase{"acls", 1003},
                    MissingCase{"nextcloud_path", 1091}, MissingCase{"identity_key_id", 1088},
                    MissingCase{"created_at", 1010},
                    MissingCase{"Items", CxJsonException::UnlistedFieldMissing}));

TEST(Json, TheKeyTableHasEveryKeyOnceAndNoUnusedCodes) {
    const auto& table = cxjson::keys::jsonKeyToErrorCode();
    EXPECT_EQ(table.size(), 88u);
    for (const auto& [key, code] : table) {
        EXPECT_GE(code, 1003u) << key;
        EXPECT_LE(code, 1091u) << key;
        EXPECT_NE(code, 1013u) << key;
        EXPECT_NE(code, 1046u) << key;
        EXPECT_NE(code, 1047u) << key;
    }
    EXPECT_EQ(cxjson::keys::cloudstorage::kUploadableObjectsKey, "uploadable_objects");
    EXPECT_EQ(cxjson::keys::item::kDeprecatedShardUrlKey, "shard_url");
}

TEST(Json, ValuesAndOptionalValues) {
    const json value = json::parse(
        R"({"name": "n", "size": 12.9, "neg": -3, "isDeleted": true, "big": 18446744073709551615,
                                       "deleted_at": null})");
    EXPECT_EQ(cxjson::getValue<std::string>(value, "name"), "n");
    EXPECT_EQ(cxjson::getValue<std::uint64_t>(value, "size"), 12u);
    EXPECT_EQ(cxjson::getValue<std::int32_t>(value, "neg"), -3);
    EXPECT_EQ(cxjson::getValue<std::uint64_t>(value, "big"), 18446744073709551615ull);
    EXPECT_TRUE(cxjson::getValue<bool>(value, "isDeleted"));
    EXPECT_EQ(cxjson::getOptionalValue<std::string>(value, "deleted_at"), std::nullopt);
    EXPECT_EQ(cxjson::getOptionalValue<std::string>(value, "email"), std::nullopt);
    EXPECT_EQ(cxjson::getOptionalValue<std::int64_t>(json::array(), "size"), std::nullopt);
    EXPECT_EQ(cxjson::getOptionalValue<std::int64_t>(value, "neg"), -3);
}

TEST(Json, Base64MembersOfAFixedSize) {
    std::array<std::byte, 16> iv{};
    iv[0] = std::byte{0xfe};
    const json value{{"iv", cxcrypto::helper::toBase64(iv)},
                     {"key", cxcrypto::helper::toBase64("short")}};
    EXPECT_EQ(cxjson::getB64Bytes<16>(value, "iv", 16), iv);
    EXPECT_CX_THROW(cxjson::getB64Bytes<16>(value, "iv", 32), CxJsonException,
                    CxJsonException::EmptyJson,
                    "Expected size of 32 for JSON base64 encoded value of iv. Actual size 16");
    EXPECT_THROW(cxjson::getB64Bytes<32>(value, "key", 32), cxcrypto::CryptoException);
    EXPECT_CX_THROW(cxjson::getB64Bytes<16>(value, "tag", 16), CxJsonException, 1071u,
                    "tag field is missing");
}

TEST(Json, ParseResponse) {
    EXPECT_EQ(cxjson::parseResponse(std::nullopt, false), json::object());
    EXPECT_CX_THROW(cxjson::parseResponse(std::nullopt, true), CxJsonException,
                    CxJsonException::EmptyJson, "Empty JSON object");
    EXPECT_EQ(cxjson::parseResponse(std::string(R"({"a": [1]})"), true),
              json::parse(R"({"a": [1]})"));
    EXPECT_EQ(cxjson::parseResponse(std::string("[]"), true), json::array());
    for (const std::string bad : {"{", "", "{} {}", "{\"a\": 1 /* note */}", "nul"}) {
        try {
            cxjson::parseResponse(bad, false);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const CxJsonException& e) {
            EXPECT_EQ(e.errorType(), CxJsonException::InvalidJson) << bad;
            EXPECT_EQ(std::string(e.what()).find("Response contains invalid JSON string: "), 16u);
        }
    }
}

TEST(Json, AnInvalidBodyIsLoggedByLengthAndMaskedPrefixOnly) {
    cxtest::LogCapture log;
    const std::string body =
        R"({"access_token": "eyJhbGciOiJIUzI1NiJ9.secret", "email": "ann@example.com")";
    try {
        cxjson::parseResponse(body, true);
        ADD_FAILURE();
    } catch (const CxJsonException& e) {
        EXPECT_EQ(std::string(e.what()), "Error 10-01002: Response contains invalid JSON string: " +
                                             std::to_string(body.size()) +
                                             " bytes, begins with: {\"******_*****\":");
    }
    try {
        cxjson::parseResponse(std::string("{"), true);
    } catch (const CxJsonException& e) {
        EXPECT_TRUE(std::string(e.what()).ends_with("{"));
    }
    const std::string text = log.text();
    EXPECT_EQ(text.find("eyJ"), std::string::npos);
    EXPECT_EQ(text.find("example.com"), std::string::npos);
    EXPECT_EQ(text.find("access_token"), std::string::npos);
    EXPECT_NE(text.find("invalid JSON string"), std::string::npos);
}

}  // namespace
