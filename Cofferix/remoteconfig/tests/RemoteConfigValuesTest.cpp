/*
 * Calls the parsers and the text conversion directly, without a client or a service. The tests
 * cover repeated keys at several depths, the kinds that values keep on their way into Qt's types,
 * and the text made of each kind.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <string>
#include <variant>

#include "remoteconfig/RemoteConfigValues.h"

using namespace cofferix;

namespace {

// Qt's parser never freed a container that a later key of the same name replaced; the ASan run
// checks that nothing is left.
TEST(RemoteConfigValues, KeysNamedTwiceAreRefusedAtAnyDepth) {
    // One "x" here and 2000 more from the loop make 2001 members of the same name.
    std::string many = R"({"values": {}, "x": [1])";
    for (int i = 0; i < 2000; ++i) {
        many += R"(, "x": [1])";
    }
    many += "}";
    // The repeated key stands at the top level, inside "values", in an object within an array, and
    // thousands of times over.
    for (const std::string& body :
         {std::string(R"({"values": {}, "values": {"limit": 2}})"),
          std::string(R"({"values": {"limit": 1, "limit": 2}})"),
          std::string(R"({"values": {}, "other": [{"a": [1], "a": [1]}]})"), many}) {
        // Cut to 60 characters, since the last body runs to more than 20000.
        SCOPED_TRACE(body.substr(0, 60));
        const auto bytes = QByteArray::fromStdString(body);
        // No defaults are passed, so a difference in kind cannot be the cause of the refusal.
        const auto values = parseRemoteConfigValues(bytes, {});
        ASSERT_TRUE(std::holds_alternative<RemoteConfigValuesError>(values));
        EXPECT_EQ(std::get<RemoteConfigValuesError>(values), RemoteConfigValuesError::notJSON);
        // As defaults these bodies also hold nested objects, which alone would give wrongKind;
        // notJSON shows that the repeated key is found first.
        const auto defaults = parseRemoteConfigDefaults(bytes);
        ASSERT_TRUE(std::holds_alternative<RemoteConfigValuesError>(defaults));
        EXPECT_EQ(std::get<RemoteConfigValuesError>(defaults), RemoteConfigValuesError::notJSON);
    }
}

TEST(RemoteConfigValues, ValuesKeepTheirKinds) {
    // Only "i" has a default, and 0 and 3 are of the same kind. The largest unsigned 64-bit
    // integer has no exact double and is rounded to 18446744073709551616, as is the expected value
    // below.
    const auto values = parseRemoteConfigValues(
        R"({"values": {"t": "a\u00e9", "b": false, "i": 3, "d": 0.5, "big": 18446744073709551615}})",
        {{"i", 0}});
    ASSERT_TRUE(std::holds_alternative<QJsonObject>(values));
    const auto& object = std::get<QJsonObject>(values);
    EXPECT_EQ(object.value("t"), QJsonValue(QString::fromUtf8("a\xc3\xa9")));
    EXPECT_EQ(object.value("b"), QJsonValue(false));
    EXPECT_EQ(object.value("i"), QJsonValue(3));
    EXPECT_EQ(object.value("d"), QJsonValue(0.5));
    EXPECT_EQ(object.value("big"), QJsonValue(18446744073709551615.0));
    EXPECT_EQ(object.size(), 5);
}

TEST(RemoteConfigValues, TextsOfEveryKind) {
    EXPECT_EQ(remoteConfigText(QJsonValue("a")), "a");
    EXPECT_EQ(remoteConfigText(QJsonValue(true)), "true");
    // A whole number gets no decimal point, so 2.0 reads as "2".
    EXPECT_EQ(remoteConfigText(QJsonValue(2.0)), "2");
    EXPECT_EQ(remoteConfigText(QJsonValue(0.1)), "0.1");
    EXPECT_EQ(remoteConfigText(QJsonValue()), std::nullopt);
}

}  // namespace
