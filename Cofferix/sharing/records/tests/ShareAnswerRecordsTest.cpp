/*
 * Tests how the answer to a share request decodes and is written back. A table of small bodies
 * settles which ones are accepted or refused as a whole, and a separate test looks at the values,
 * their order and the treatment of absent or unknown keys.
 */
#include <gmock/gmock.h>

#include "RecordChecks.h"
#include "sharing/records/ShareItemResponse.h"

namespace api {
namespace {

using nlohmann::json;
using sharetest::decodes;

struct AnswerCase {
    const char* name;
    const char* body;
    bool decodes;
};

// The parameter supplies the body and the expected outcome; the fixture itself holds no state.
class ShareAnswerRecords : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ShareAnswerRecords, WholeAnswerReadsOrFails) {
    // The text is parsed before decodes is entered, so a malformed body in the table raises a
    // parse error and fails the test instead of passing as a refusal.
    EXPECT_EQ(decodes<ShareItemResponse>(json::parse(GetParam().body)), GetParam().decodes);
}

// The last argument names each case after its name field, as in
// Table/ShareAnswerRecords.WholeAnswerReadsOrFails/PendingNull. GoogleTest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ShareAnswerRecords,
    ::testing::Values(
        AnswerCase{"PendingMissing", R"({"shares": []})", false},
        AnswerCase{"PendingNull", R"({"shares": [], "pending": null})", false},
        AnswerCase{"PendingEmpty", R"({"shares": [], "pending": []})", true},
        AnswerCase{"SharesMissing", R"({"pending": []})", false},
        AnswerCase{"ShareWithoutSharerEmail",
                   R"({"shares": [{"email": "a@example.com", "sharer_email": "a@example.com"},
                                  {"email": "b@example.com"}], "pending": []})",
                   false},
        AnswerCase{"ShareWithoutEmail", R"({"shares": [{"sharer_email": "a@example.com"}],
                                            "pending": []})",
                   true},
        AnswerCase{"FreeTextRoles",
                   R"({"shares": [{"sharer_email": "a@example.com", "item_acls": ["owner", "x"]}],
                       "pending": [{"email": "c@example.com", "acls": ["viewer"]}]})",
                   true},
        AnswerCase{"PendingWithoutAcls",
                   R"({"shares": [], "pending": [{"email": "c@example.com"}]})", false},
        AnswerCase{"PendingWithoutEmail", R"({"shares": [], "pending": [{"acls": []}]})", false},
        AnswerCase{"NotAnObject", R"([])", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShareAnswerRecords, ReadsInOrderAndWritesAbsentAsMissing) {
    const json body = json::parse(R"({"shares": [
        {"email": "a@example.com", "sharer_email": "a@example.com", "item_acls": ["owner"]},
        {"sharer_email": "a@example.com", "extra": 1}],
        "pending": [{"email": "ü@example.com", "acls": []}]})");
    const auto answer = decodeJson<ShareItemResponse>(body);
    // Guards the indexing below: with fewer elements the test stops here.
    ASSERT_EQ(answer.shares.size(), 2u);
    EXPECT_EQ(answer.shares[0].email, "a@example.com");
    // Compares an optional with a plain vector, so absent roles would fail the check without being
    // dereferenced.
    EXPECT_EQ(answer.shares[0].itemAcls, std::vector<std::string>{"owner"});
    EXPECT_FALSE(answer.shares[1].email);
    EXPECT_FALSE(answer.shares[1].itemAcls);
    ASSERT_EQ(answer.pendings.size(), 1u);
    // The expected text spells the two UTF-8 bytes of "ü" as escapes, which shows that the address
    // comes through byte for byte.
    EXPECT_EQ(answer.pendings[0].email, "\xc3\xbc@example.com");
    const json written = writeValue(answer);
    // The unknown "extra" is gone, and the absent email and roles are left out instead of being
    // written as null.
    EXPECT_EQ(written.at("shares").at(1), json::parse(R"({"sharer_email": "a@example.com"})"));
    EXPECT_EQ(written.at("pending"), body.at("pending"));
}

}  // namespace
}  // namespace api
