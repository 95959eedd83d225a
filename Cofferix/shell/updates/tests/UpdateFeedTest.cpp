/*
 * Tests the parts of the update feed that need neither network nor main loop: reading a record,
 * ordering versions and building the text a signature covers. The bodies are derived from one good
 * record by changing, removing or adding members, so that a case is refused for that member alone.
 * parseUpdateFeed returns either a whole UpdateItem or one UpdateFeedError, and the tests check
 * which of the two it holds before reading it.
 */
#include <gtest/gtest.h>

#include "shell/updates/UpdateItem.h"

using namespace cofferix;

namespace {

// The helpers below depend on this layout: no space after a colon, no escaped quotes, and a comma
// after each member but the last.
const char* const kGood =
    R"({"version":"2.0.1","build":"7","url":"https://h/p.deb","size":12,)"
    R"("sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",)"
    R"("platform":"linux/amd64","expires":"2030-01-31T08:15:02Z",)"
    R"("signature":"c2ln","releaseNotesURL":"https://h/n.html"})";

// Without an error the body must be read as a whole record.
struct FeedCase {
    const char* name;
    QByteArray body;
    std::optional<UpdateFeedError> error;
};

// Cases print by name.
void PrintTo(const FeedCase& row, std::ostream* out) {
    *out << row.name;
}

// Replaces the value of one member of the good feed. The new value goes in as raw JSON, so text
// brings its own quotes: with("build", "7") makes a number of what was text, and with("size",
// "-1") turns "size":12 into "size":-1. The field must exist in kGood, as a missing one is not
// noticed here.
QByteArray with(const char* field, const char* value) {
    QByteArray body(kGood);
    const QByteArray key = QByteArray("\"") + field + "\":";
    const int start = body.indexOf(key) + key.size();
    int end = start;
    if (body[start] == '"') {
        // A text value ends just after its closing quote; a number ends before the next comma or
        // brace.
        end = body.indexOf('"', start + 1) + 1;
    } else {
        while (body[end] != ',' && body[end] != '}') {
            ++end;
        }
    }
    return body.left(start) + value + body.mid(end);
}

// Sets the value to 0 first, so the member's text is known in full, "version":0, for example, and
// can be cut out with its comma. The last member has no comma after it, so this cannot remove
// releaseNotesURL.
QByteArray without(const char* field) {
    QByteArray body = with(field, "0");
    return body.replace(QByteArray("\"") + field + "\":0,", "");
}

// The good feed with the members in front of its own.
QByteArray leading(const QByteArray& members) {
    // The good feed loses its opening brace, since the new one in front replaces it.
    return "{" + members + "," + QByteArray(kGood).mid(1);
}

// The key "v" named `count` times, each with an array, as in the fuzz input that found Qt's leak
// (the container a later key replaces was never freed).
QByteArray repeatedKey(int count) {
    // The first member has no comma before it, so a count of 2 gives "v":[0],"v":[0]. Any count
    // below 2 still gives one member.
    QByteArray members = "\"v\":[0]";
    for (int i = 1; i < count; ++i) {
        members += ",\"v\":[0]";
    }
    return members;
}

class UpdateFeedTest : public ::testing::TestWithParam<FeedCase> {};

// The error must match exactly, so a body refused for another reason than the one its row names
// also fails.
TEST_P(UpdateFeedTest, ReadsOnlyWholeRecords) {
    const auto result = parseUpdateFeed(GetParam().body);
    if (GetParam().error) {
        ASSERT_TRUE(std::holds_alternative<UpdateFeedError>(result));
        EXPECT_EQ(std::get<UpdateFeedError>(result), *GetParam().error);
    } else {
        ASSERT_TRUE(std::holds_alternative<UpdateItem>(result));
    }
}

// Each refused body breaks one rule. The tooLarge row is the good record followed by 65536 spaces,
// so only its length is wrong. upperHash has the right 64 digits but some in capitals, and
// noSuchDay has the right form but names 31 February. The keyTwice row puts an empty sha256 before
// the good one, so a parser that let the last key win would accept it.
INSTANTIATE_TEST_SUITE_P(
    Bodies, UpdateFeedTest,
    ::testing::Values(
        FeedCase{"whole", kGood, std::nullopt},
        FeedCase{"notJson", "<html>", UpdateFeedError::notJSON},
        FeedCase{"array", "[1]", UpdateFeedError::notJSON},
        FeedCase{"tooLarge", QByteArray(kGood) + QByteArray(64 * 1024, ' '),
                 UpdateFeedError::tooLarge},
        FeedCase{"noVersion", without("version"), UpdateFeedError::missingField},
        FeedCase{"noSize", without("size"), UpdateFeedError::missingField},
        FeedCase{"noSignature", without("signature"), UpdateFeedError::missingField},
        FeedCase{"numericBuild", with("build", "7"), UpdateFeedError::badField},
        FeedCase{"wordVersion", with("version", "\"two\""), UpdateFeedError::badField},
        FeedCase{"fiveNumbers", with("version", "\"1.2.3.4.5\""), UpdateFeedError::badField},
        FeedCase{"negativeSize", with("size", "-1"), UpdateFeedError::badField},
        FeedCase{"fractionSize", with("size", "1.5"), UpdateFeedError::badField},
        FeedCase{"textSize", with("size", "\"12\""), UpdateFeedError::badField},
        FeedCase{
            "upperHash",
            with("sha256", "\"0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef\""),
            UpdateFeedError::badField},
        FeedCase{"shortHash", with("sha256", "\"0123\""), UpdateFeedError::badField},
        FeedCase{"noPlatform", without("platform"), UpdateFeedError::missingField},
        FeedCase{"noExpiry", without("expires"), UpdateFeedError::missingField},
        FeedCase{"bareSystem", with("platform", "\"linux\""), UpdateFeedError::badField},
        FeedCase{"platformPath", with("platform", "\"linux/../amd64\""), UpdateFeedError::badField},
        FeedCase{"dateOnly", with("expires", "\"2030-01-31\""), UpdateFeedError::badField},
        FeedCase{"localTime", with("expires", "\"2030-01-31T08:15:02+01:00\""),
                 UpdateFeedError::badField},
        FeedCase{"noSuchDay", with("expires", "\"2030-02-31T08:15:02Z\""),
                 UpdateFeedError::badField},
        FeedCase{"numericExpiry", with("expires", "1900000000"), UpdateFeedError::badField},
        // Qt's parser leaked on every key named twice; the feed is refused before any use.
        FeedCase{"keyTwice", leading("\"sha256\":\"\""), UpdateFeedError::notJSON},
        FeedCase{"manyKeysTwice", leading(repeatedKey(2000)), UpdateFeedError::notJSON}),
    [](const auto& info) { return std::string(info.param.name); });

// The expiry is kept twice: as a UTC time to compare with, and as the text received, because
// signedText must repeat it character for character.
TEST(UpdateFeedTest, ARecordNamesItsPlatformAndExpiry) {
    const auto result = parseUpdateFeed(kGood);
    ASSERT_TRUE(std::holds_alternative<UpdateItem>(result));
    const auto& item = std::get<UpdateItem>(result);
    EXPECT_EQ(item.platform, "linux/amd64");
    EXPECT_EQ(item.expiresText, "2030-01-31T08:15:02Z");
    EXPECT_EQ(item.expires, QDateTime(QDate(2030, 1, 31), QTime(8, 15, 2), Qt::UTC));
}

// order is -1, 0 or 1 for a before, equal to or after b, and empty if the two cannot be compared.
struct VersionCase {
    ReleaseVersion a, b;
    std::optional<int> order;
};

// The parts of a version compare as numbers, so 1.4.10 is after 1.4.9 whatever the builds are, and
// a missing part counts as zero, so 1.4 equals 1.4.0. Builds decide only between equal versions,
// also as numbers: 9 comes before 10. A part that is not a number, as in 1.x, gives no order at
// all.
TEST(VersionOrderTest, NumbersThenBuild) {
    const std::vector<VersionCase> cases = {
        {{"1.4.2", "30"}, {"1.4.2", "30"}, 0},      {{"1.4.10", "1"}, {"1.4.9", "99"}, 1},
        {{"1.4", "30"}, {"1.4.0", "30"}, 0},        {{"1.4.2", "31"}, {"1.4.2", "30"}, 1},
        {{"1.4.2", "9"}, {"1.4.2", "10"}, -1},      {{"2", "1"}, {"1.9.9.9", "100"}, 1},
        {{"1.x", "1"}, {"1.0", "1"}, std::nullopt},
    };
    for (const VersionCase& row : cases) {
        SCOPED_TRACE((row.a.version + "-" + row.a.build).toStdString());
        EXPECT_EQ(compareVersions(row.a, row.b), row.order);
    }
}

// The signature covers exactly these bytes, so a changed order, another separator or a newline at
// the end would make genuine signatures fail. The short hash shows that signedText joins the
// fields without checking them.
TEST(UpdateItemTest, SignedTextJoinsTheFieldsByLines) {
    UpdateItem item;
    item.version = "2.0.1";
    item.build = "7";
    item.size = 12;
    item.sha256 = "ab";
    item.platform = "linux/amd64";
    item.expiresText = "2030-01-31T08:15:02Z";
    EXPECT_EQ(item.signedText(),
              QByteArray("cofferix-update\n2.0.1\n7\n12\nab\nlinux/amd64\n2030-01-31T08:15:02Z"));
}

}  // namespace
