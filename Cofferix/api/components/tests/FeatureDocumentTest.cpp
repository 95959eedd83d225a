/*
 * Checks the reading of the feature document, first from literal JSON and then as fetched over
 * HTTP. The plain tests pass text to VexoCDNResponse::decodeDocument and look at key spelling,
 * value types and refusals. The fixture test stores a document in the emulator under a path of its
 * own, fetches it through VexoCDNEndpoint, decodes the bytes the same way and then reads the
 * request log to see what was really sent.
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "ComponentHarness.h"
#include "api/components/records/FeatureDocument.h"
#include "api/components/VexoCDNEndpoint.h"
#include "api/records/JsonWriter.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

VexoCDNResponse decoded(const std::string& text) {
    return VexoCDNResponse::decodeDocument(text);
}

TEST(FeatureDocumentTest, KeysWithACapitalFirstLetterReadAsTheirSmallForm) {
    const std::string small =
        R"({"version": 2, "configs": [{"feature": "forceUpdate", "type": "bool", "settings": [)"
        R"({"value": true, "weight": 1, "appVersion": "<1.0", "additional": {"userPlan": "Premium"}}]}]})";
    const std::string capital =
        R"({"Version": 2, "Configs": [{"Feature": "forceUpdate", "Type": "bool", "Settings": [)"
        R"({"Value": true, "Weight": 1, "AppVersion": "<1.0", "Additional": {"UserPlan": "Premium"}}]}]})";
    // Comparing the written forms covers the whole tree at once, but would also pass if both
    // documents lost the same field. The two reads below guard against that at the deepest levels.
    EXPECT_EQ(api::writeValue(decoded(small)), api::writeValue(decoded(capital)));
    const auto settings = decoded(capital).configs.at(0).settings.at(0);
    EXPECT_EQ(settings.appVersion, "<1.0");
    EXPECT_EQ(settings.additional->userPlan, "Premium");
}

TEST(FeatureDocumentTest, OnlyTheFirstCharacterIsChanged) {
    // Lowering one letter turns "APPVERSION" into "aPPVERSION" and "OS" into "oS". Neither is a
    // known key, so both are ignored as unknown and the fields stay absent without an error.
    const auto settings =
        decoded(R"({"version": 1, "configs": [{"feature": "f", "type": "t", "settings": [)"
                R"({"value": 1, "weight": 0, "APPVERSION": "x", "OS": "linux"}]}]})")
            .configs[0]
            .settings[0];
    EXPECT_EQ(settings.appVersion, std::nullopt);
    EXPECT_EQ(settings.os, std::nullopt);
    // The function takes a whole coding path and answers for its last key. An empty path has no
    // last key and must give an empty text instead of failing.
    EXPECT_EQ(firstLetterLowercasedKey({}).stringValue, "");
    EXPECT_EQ(
        firstLetterLowercasedKey({AnyKey("configs"), AnyKey(std::int64_t{3}), AnyKey("AppVersion")})
            .stringValue,
        "appVersion");
    // A key made from an array index carries both forms, the number and its text, while a text key
    // such as "X" has no number.
    EXPECT_EQ(AnyKey(std::int64_t{3}).stringValue, "3");
    EXPECT_EQ(AnyKey(std::int64_t{3}).intValue, 3);
    EXPECT_EQ(firstLetterLowercasedKey({AnyKey("X")}).intValue, std::nullopt);
}

TEST(FeatureDocumentTest, AValueIsABooleanAnIntegerOrAText) {
    // An expected nullopt means the document must be refused. A fraction is not rounded to an
    // integer, and null does not count as a missing value that could be skipped.
    const std::vector<std::pair<std::string, std::optional<FeatureTypeValue>>> table = {
        {"true", FeatureTypeValue{true}},
        {"7", FeatureTypeValue{std::int64_t{7}}},
        {"\"on\"", FeatureTypeValue{std::string("on")}},
        {"1.5", std::nullopt},
        {"null", std::nullopt},
        {"[true]", std::nullopt},
    };
    for (const auto& [value, expected] : table) {
        // The value is pasted in as raw JSON, which is why the text row carries its own quotes.
        const std::string text = R"({"version": 1, "configs": [{"feature": "f", "type": "t", )"
                                 R"("settings": [{"value": )" +
                                 value + R"(, "weight": 0}]}]})";
        if (expected) {
            EXPECT_EQ(decoded(text).configs[0].settings[0].value, *expected) << value;
        } else {
            EXPECT_THROW(decoded(text), api::DecodingError) << value;
        }
    }
}

TEST(FeatureDocumentTest, ADocumentOfWrongTypesOrWithoutItsKeysFails) {
    // In order: a version of the wrong type, no version, no configs, a config without its keys,
    // and JSON cut off in the middle. The last is a syntax error, yet callers still see the same
    // DecodingError as for the others.
    for (const std::string text :
         {R"({"version": "1", "configs": []})", R"({"configs": []})", R"({"version": 1})",
          R"({"version": 1, "configs": [{}]})", R"({"Version": 1, "Configs": [)"}) {
        EXPECT_THROW(decoded(text), api::DecodingError) << text;
    }
}

using FeatureEndpointTest = ComponentHarness;

TEST_F(FeatureEndpointTest, TheDocumentIsFetchedWithExactlyOneHeader) {
    const VexoCDNEndpoint standard;
    EXPECT_EQ(standard.path(), "/apps/linux/generic/Cofferix/FeatureConfigs/CofferixLinux.json");

    // A fresh UUID makes the path unique to this run, so the exact count of requests below cannot
    // pick up a fetch by a case running beside it. Id128 gives the hex digits without braces or
    // dashes.
    const std::string path =
        "/apps/test/" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + ".json";
    const std::string document = R"({"Version": 3, "Configs": []})";
    // The document has to be stored before the fetch, so a failure here ends the test at once.
    ASSERT_EQ(apitest::emulatorCall("POST",
                                    "/_emulator/cdn/document?path=" + QString::fromStdString(path),
                                    json::parse(document))
                  .status,
              204);
    const auto result = run(std::make_shared<VexoCDNEndpoint>(apitest::emulator().origin,
                                                              QString::fromStdString(path)));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    EXPECT_EQ(VexoCDNResponse::decodeDocument(std::get<QByteArray>(result).toStdString()).version,
              3);
    const auto requests = sent(path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"], "");
    EXPECT_EQ(requests[0]["body_size"], 0);
    // Qt's HTTP layer adds its generic "User-Agent: Mozilla/5.0" to a request without one; the
    // application's own agent and token stay away.
    int contentTypes = 0;
    // Header names may repeat, so Content-Type is counted instead of looked up: the final count of
    // 1 fails both when it is missing and when it is sent twice.
    for (const auto& header : requests[0]["headers"]) {
        const std::string name = header[0];
        const std::string value = header[1];
        EXPECT_NE(name, "Authorization");
        EXPECT_EQ(value.find("VexoApp"), std::string::npos) << name;
        if (name == "Content-Type") {
            ++contentTypes;
            EXPECT_EQ(value, "application/json;charset=utf-8");
        }
    }
    EXPECT_EQ(contentTypes, 1);
}

}  // namespace
}  // namespace componenttest
