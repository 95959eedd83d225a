/*
 * Pins down how version conditions such as "<2.0.0" are read and compared, first on the comparator
 * alone and then through a repository. A table drives the comparator with pairs of condition and
 * application version, and separate cases cover a missing version and the operator texts. The last
 * case serves a document with malformed conditions and checks both the resulting flags and the log
 * line that reports them.
 */
#include <gtest/gtest.h>

#include "FeatureFixture.h"
#include "flags/VersionComparator.h"

namespace flagstest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

struct ConditionCase {
    const char* condition;
    const char* application;
    VersionCheck expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConditionCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ConditionCase& row, std::ostream* out) {
    *out << '"' << row.condition << "\" for " << row.application;
}

// A condition without a known operator never holds, even for an equal version: "2.0.0" for 2.0.0.
// Either side can make a row unparsable, as "<2.0" and the application version "1.0" show. A
// pre-release sorts below its release, so 2.0.0-beta.1 meets "<2.0.0".
const ConditionCase kConditions[] = {
    {">=2.1.0", "2.1.0", VersionCheck::holds},
    {">=2.1.0", "2.2.0", VersionCheck::holds},
    {">=2.1.0", "2.0.9", VersionCheck::doesNotHold},
    {"<3.0.0", "2.9.9", VersionCheck::holds},
    {"<3.0.0", "3.0.0", VersionCheck::doesNotHold},
    {"<=3.0.0", "3.0.0", VersionCheck::holds},
    {"<=3.0.0", "3.0.1", VersionCheck::doesNotHold},
    {">2.0.0", "2.0.0", VersionCheck::doesNotHold},
    {">2.0.0", "2.0.1", VersionCheck::holds},
    {"2.0.0", "2.0.0", VersionCheck::doesNotHold},
    {"=2.0.0", "2.0.0", VersionCheck::doesNotHold},
    {"", "2.0.0", VersionCheck::doesNotHold},
    // "<=" is searched first: read as lowerOrEqual, never as lower.
    {"<=1.0.0", "1.0.0", VersionCheck::holds},
    // Contains "<" and ">=": "<" comes first; both "<" removed, ">=" is left in the version.
    {"<>=1.0.0", "0.9.0", VersionCheck::unparsable},
    // Every occurrence of the operator goes.
    {"<1.0.0<", "0.9.0", VersionCheck::holds},
    // ">" only: the rest "=1.0.0" goes to the parser unchanged, which refuses it.
    {"=>1.0.0", "2.0.0", VersionCheck::unparsable},
    // No trimming.
    {"< 2.0.0", "1.0.0", VersionCheck::unparsable},
    {"<", "1.0.0", VersionCheck::unparsable},
    {"<2.0", "1.0.0", VersionCheck::unparsable},
    {"<2.0.0", "1.0", VersionCheck::unparsable},
    {"<2.0.0", "2.0.0-beta.1", VersionCheck::holds},
    {">=1.0.0", "1.0.0+build.7", VersionCheck::holds},
};

class VersionConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(VersionConditions, AgainstTheApplicationVersion) {
    const ConditionCase& row = GetParam();
    const VersionComparator comparator(
        [version = std::string(row.application)]() -> std::optional<std::string> {
            return version;
        });
    EXPECT_EQ(comparator.checkCondition(row.condition), row.expected);
    // The boolean form folds unparsable into false, so "<2.0" gives the same answer here as a
    // condition that merely fails.
    EXPECT_EQ(comparator.isConditionMet(row.condition), row.expected == VersionCheck::holds);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionConditions, ::testing::ValuesIn(kConditions));

// A missing version gives doesNotHold, unlike a malformed one such as "1.0", which gives
// unparsable. Even ">=0.0.0" is not met.
TEST(VersionConditionsWithoutVersion, ABundleWithoutAVersionMeetsNothing) {
    const VersionComparator comparator([]() -> std::optional<std::string> { return std::nullopt; });
    for (const char* condition : {"<=9.0.0", "<9.0.0", ">=0.0.0", ">0.0.0"}) {
        EXPECT_EQ(comparator.checkCondition(condition), VersionCheck::doesNotHold) << condition;
    }
    EXPECT_EQ(comparator.compare("1.0.0", VersionType::greaterOrEqual), VersionCheck::doesNotHold);
}

TEST(VersionConditionsWithoutVersion, TheOperatorsTexts) {
    for (VersionType type : kAllVersionTypes) {
        EXPECT_EQ(versionTypeFromRaw(rawText(type)), type);
    }
    EXPECT_EQ(versionTypeFromRaw("=="), std::nullopt);
}

using VersionConditionsLogged = FeatureFixture;

// "< 2.0.0" occurs in two configs but is listed once. "<2.0.0" parses and holds for 1.4.2, so its
// flag is on and it stays out of the line.
TEST_F(VersionConditionsLogged, AConditionThatDoesNotParseIsLoggedOncePerDocument) {
    const auto setting = [](const char* condition) {
        return json::array({{{"value", true}, {"weight", 1}, {"appVersion", condition}}});
    };
    serve(document(json::array({config("forceUpdate", setting("< 2.0.0")),
                                config("shareOptionEnabled", setting("< 2.0.0")),
                                config("shareComingSoonEnabled", setting("=>1.0.0")),
                                config("businessAccountsEnabled", setting("<2.0.0"))})));
    ASSERT_TRUE(fetch().document);
    EXPECT_FALSE(m_repository->isForceUpdateEnabled());
    EXPECT_FALSE(m_repository->isShareOptionEnabled());
    EXPECT_FALSE(m_repository->isShareComingSoonEnabled());
    EXPECT_TRUE(m_repository->isBusinessAccountsEnabled());
    const std::string line = "taken as not met: < 2.0.0, =>1.0.0";
    EXPECT_EQ(logged(line), 1u);
    // A plan change adds no second line; only the next fetched document does.
    m_repository->setUserPlan(UserPlan::premium);
    EXPECT_EQ(logged(line), 1u);
    ASSERT_TRUE(fetch().document);
    EXPECT_EQ(logged(line), 2u);

    // An application version that is no version meets no condition.
    auto unversioned = makeRepository("1.4");
    ASSERT_TRUE(fetch(*unversioned).document);
    EXPECT_FALSE(unversioned->isBusinessAccountsEnabled());
    // With "1.4" as the version, the well-formed "<2.0.0" is reported too. The list is in
    // character order, not document order: after "<" a space sorts before "2", and "=" comes after
    // "<".
    EXPECT_EQ(logged("taken as not met: < 2.0.0, <2.0.0, =>1.0.0"), 1u);
}

}  // namespace
}  // namespace flagstest
