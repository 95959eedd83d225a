/*
 * Tests the path from a served feature document to the flag answers. A test serves a JSON
 * document, fetches it through the repository and then compares the features' states and the four
 * answers. The table covers how a single forceUpdate entry is evaluated for different settings and
 * stored users. The separate tests cover what needs several entries or several steps: empty
 * documents, duplicate entries, plan changes and failed fetches.
 */
#include <gtest/gtest.h>

#include "FeatureFixture.h"
#include "api/records/DecodingError.h"
#include "api/testing/EmulatorAccount.h"
#include "common/CommonError.h"

namespace flagstest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

// Holding the four answers in one value lets a test also catch a flag that changed when it should
// not have.
struct Answers {
    bool forceUpdate;
    bool businessAccounts;
    bool shareOption;
    bool shareComingSoon;
    friend bool operator==(const Answers&, const Answers&) = default;
};

Answers answers(const FeatureRepository& repository) {
    return {repository.isForceUpdateEnabled(), repository.isBusinessAccountsEnabled(),
            repository.isShareOptionEnabled(), repository.isShareComingSoonEnabled()};
}

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as four
// digits, for example 1010 when force update and share option are on.
void PrintTo(const Answers& a, std::ostream* out) {
    *out << a.forceUpdate << a.businessAccounts << a.shareOption << a.shareComingSoon;
}

using FeatureEvaluation = FeatureFixture;

// The first document turns a flag on, so the second, empty one has something to clear; starting
// from an empty list would prove nothing.
TEST_F(FeatureEvaluation, EmptyConfigsEmptyTheList) {
    serve(document(json::array({config("forceUpdate", {{{"value", true}, {"weight", 1}}})})));
    ASSERT_TRUE(fetch().document);
    ASSERT_TRUE(m_repository->isForceUpdateEnabled());

    serve(document(json::array()));
    const FetchOutcome outcome = fetch();
    ASSERT_TRUE(outcome.document);
    EXPECT_EQ(outcome.queueLabel, "com.cofferix.features");
    EXPECT_TRUE(outcome.document->configs.empty());
    EXPECT_TRUE(m_repository->features()->empty());
    EXPECT_EQ(answers(*m_repository), (Answers{false, false, false, false}));
    // With no names to join, the log message ends right after its colon. The search therefore
    // looks for a line with nothing but spaces or a line break after the text.
    bool emptyLine = false;
    for (const std::string& line : m_log.lines()) {
        const std::string text = "Successfully fetched features: ";
        const auto at = line.find(text);
        if (at != std::string::npos &&
            line.find_first_not_of(" \n", at + text.size()) == std::string::npos) {
            emptyLine = true;
        }
    }
    EXPECT_TRUE(emptyLine);
    EXPECT_EQ(logged("Successfully fetched features: forceUpdate"), 1u);

    // The download host gets no token.
    const json requests = apitest::loggedRequests(QString::fromStdString(m_path));
    // One request for each of the two fetches; the count also keeps the header loop from passing
    // on an empty log.
    ASSERT_EQ(requests.size(), 2u);
    for (const json& request : requests) {
        EXPECT_EQ(request["method"], "GET");
        for (const json& header : request["headers"]) {
            EXPECT_NE(header[0], "Authorization");
        }
    }
}

// The forceUpdate entry meets its version and plan conditions, and no user is stored here, so its
// availability passes. shareOptionEnabled asks for Premium while the repository starts as
// freemium, so it stays off although it was read.
TEST_F(FeatureEvaluation, KeysWithACapitalFirstLetterReadLikeTheirSmallForm) {
    serve(json::parse(R"({"Version": 4, "Configs": [
        {"Feature": "forceUpdate", "Type": "bool", "Settings": [
            {"Value": true, "Weight": 1, "AppVersion": ">=1.0.0",
             "Additional": {"UserPlan": "Freemium", "Availability": "0-100"}}]},
        {"Feature": "shareOptionEnabled", "Type": "bool", "Settings": [
            {"Value": true, "Weight": 1, "Additional": {"UserPlan": "Premium"}}]}]})"));
    const FetchOutcome outcome = fetch();
    ASSERT_TRUE(outcome.document);
    EXPECT_EQ(outcome.document->version, 4);
    EXPECT_EQ(answers(*m_repository), (Answers{true, false, false, false}));
    EXPECT_EQ(logged("Successfully fetched features: forceUpdate, shareOptionEnabled"), 1u);
}

// `withoutGroup` and `none` both end without a test group, but by different routes: a user whose
// group is absent, and no user at all.
enum class StoredUser { none, withoutGroup, inGroup };

// `state` and `answer` are separate because an enabled feature can still answer false, as when its
// value is no Boolean. `group` counts only when `user` is inGroup.
struct EvaluationCase {
    const char* name;
    json settings;  // of the one forceUpdate entry
    StoredUser user;
    std::int64_t group;
    FeatureState state;
    bool answer;
};

void PrintTo(const EvaluationCase& row, std::ostream* out) {
    *out << row.name;
}

// Builds a single true setting whose one condition is the range, so the outcome depends on the
// test group alone.
json availability(const std::string& range) {
    return json::array(
        {{{"value", true}, {"weight", 1}, {"additional", {{"availability", range}}}}});
}

// Must stay above kCases, which copies it: both are initialised at run time, in the order they are
// defined within this file.
const json kTrue = json::array({{{"value", true}, {"weight", 1}}});

// The value comes from the lightest setting, but every setting must pass. With false at weight 5
// and true at weight 1 the answer is true; when the weight 5 setting fails its version condition,
// the whole feature is disabled. In the availability rows both bounds count: "3-7" admits 3 and 7
// but not 8. A text that does not read falls back to 0 to 100, so "-7" admits 100 and rejects 101.
const EvaluationCase kCases[] = {
    {"NoSettingsHoldsButAnswersFalse", json::array(), StoredUser::none, 0, FeatureState::enabled,
     false},
    {"PlainTrue", kTrue, StoredUser::none, 0, FeatureState::enabled, true},
    {"IntegerOneIsNoTrue", json::array({{{"value", 1}, {"weight", 1}}}), StoredUser::none, 0,
     FeatureState::enabled, false},
    {"TextTrueIsNoTrue", json::array({{{"value", "true"}, {"weight", 1}}}), StoredUser::none, 0,
     FeatureState::enabled, false},
    {"LowestWeightGivesTheValue",
     json::array({{{"value", false}, {"weight", 5}}, {{"value", true}, {"weight", 1}}}),
     StoredUser::none, 0, FeatureState::enabled, true},
    {"HeavierSettingMustPassToo",
     json::array({{{"value", true}, {"weight", 5}, {"appVersion", "<1.0.0"}},
                  {{"value", true}, {"weight", 1}}}),
     StoredUser::none, 0, FeatureState::disabled, false},
    {"EqualWeightsKeepDocumentOrder",
     json::array({{{"value", true}, {"weight", 2}}, {{"value", false}, {"weight", 2}}}),
     StoredUser::none, 0, FeatureState::enabled, true},
    {"VersionWithoutOperator",
     json::array({{{"value", true}, {"weight", 1}, {"appVersion", "1.4.2"}}}), StoredUser::none, 0,
     FeatureState::disabled, false},
    {"VersionMet", json::array({{{"value", true}, {"weight", 1}, {"appVersion", ">=1.4.2"}}}),
     StoredUser::none, 0, FeatureState::enabled, true},
    {"UnknownKeyIgnored", json::array({{{"value", true}, {"weight", 1}, {"OS", "macos"}}}),
     StoredUser::none, 0, FeatureState::enabled, true},
    {"BusinessNeedsBusiness",
     json::array({{{"value", true}, {"weight", 1}, {"additional", {{"userPlan", "Business"}}}}}),
     StoredUser::none, 0, FeatureState::disabled, false},
    {"UnknownPlanNeedsNothing",
     json::array({{{"value", true}, {"weight", 1}, {"additional", {{"userPlan", "Gold"}}}}}),
     StoredUser::none, 0, FeatureState::enabled, true},
    {"SingleGroupAdmitsIt", availability("5"), StoredUser::inGroup, 5, FeatureState::enabled, true},
    {"SingleGroupOnly", availability("5"), StoredUser::inGroup, 6, FeatureState::disabled, false},
    {"RangeLowerBound", availability("3-7"), StoredUser::inGroup, 3, FeatureState::enabled, true},
    {"RangeUpperBound", availability("3-7"), StoredUser::inGroup, 7, FeatureState::enabled, true},
    {"RangeAbove", availability("3-7"), StoredUser::inGroup, 8, FeatureState::disabled, false},
    {"LeadingDashIsZeroToHundred", availability("-7"), StoredUser::inGroup, 100,
     FeatureState::enabled, true},
    {"LeadingDashAboveHundred", availability("-7"), StoredUser::inGroup, 101,
     FeatureState::disabled, false},
    {"LettersAreZeroToHundred", availability("x-7"), StoredUser::inGroup, 0, FeatureState::enabled,
     true},
    {"FirstAndLastPiece", availability("1-2-9"), StoredUser::inGroup, 9, FeatureState::enabled,
     true},
    {"FirstAndLastPieceAbove", availability("1-2-9"), StoredUser::inGroup, 10,
     FeatureState::disabled, false},
    {"ReversedRangeAdmitsNoGroup", availability("9-3"), StoredUser::inGroup, 5,
     FeatureState::disabled, false},
    {"NoUserPassesEveryRange", availability("5"), StoredUser::none, 0, FeatureState::enabled, true},
    {"UserWithoutGroupPasses", availability("9-3"), StoredUser::withoutGroup, 0,
     FeatureState::enabled, true},
};

class FeatureEvaluationTable : public FeatureFixture,
                               public ::testing::WithParamInterface<EvaluationCase> {};

TEST_P(FeatureEvaluationTable, ForceUpdateAnswers) {
    const EvaluationCase& row = GetParam();
    // The user is stored before the fetch, because the group is read while the document is being
    // evaluated.
    if (row.user != StoredUser::none) {
        storeUser(row.user == StoredUser::inGroup ? std::optional(row.group) : std::nullopt);
    }
    serve(document(json::array({config("forceUpdate", row.settings)})));
    ASSERT_TRUE(fetch().document);
    const auto features = m_repository->features();
    ASSERT_EQ(features->size(), 1u);
    EXPECT_EQ(features->front().featureType(), FeatureType::forceUpdate);
    EXPECT_EQ(features->front().state(), row.state);
    EXPECT_EQ(m_repository->isForceUpdateEnabled(), row.answer);
    // The document has no shareOptionEnabled entry, so this flag must be false in every row.
    EXPECT_FALSE(m_repository->isShareOptionEnabled());
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(FeatureEvaluation, FeatureEvaluationTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first forceUpdate entry is enabled but its value is false, and the true one after it must
// not be reached. The second document swaps the two, which shows that position decides and not the
// value.
TEST_F(FeatureEvaluation, OnlyTheFirstEntryOfATypeIsConsulted) {
    const json off = json::array({{{"value", false}, {"weight", 1}}});
    serve(document(json::array({config("forceUpdate", off), config("forceUpdate", kTrue),
                                config("Sharing", kTrue), config("shareOptionEnabled", kTrue)})));
    ASSERT_TRUE(fetch().document);
    const auto features = m_repository->features();
    ASSERT_EQ(features->size(), 4u);
    // "Sharing" is no known name, yet its entry keeps its place as `none` and does not disturb the
    // shareOptionEnabled entry after it.
    EXPECT_EQ((*features)[2].featureType(), FeatureType::none);
    EXPECT_EQ(answers(*m_repository), (Answers{false, false, true, false}));

    serve(document(json::array({config("forceUpdate", kTrue), config("forceUpdate", off)})));
    ASSERT_TRUE(fetch().document);
    EXPECT_TRUE(m_repository->isForceUpdateEnabled());
}

// The entry that needs Premium follows the plan, while the one without conditions must stay on
// throughout.
TEST_F(FeatureEvaluation, APlanChangeEvaluatesAgainWithoutARequest) {
    const json premium =
        json::array({{{"value", true}, {"weight", 1}, {"additional", {{"userPlan", "Premium"}}}}});
    serve(document(json::array(
        {config("businessAccountsEnabled", premium), config("shareComingSoonEnabled", kTrue)})));
    ASSERT_TRUE(fetch().document);
    EXPECT_EQ(m_repository->userPlan(), UserPlan::freemium);
    EXPECT_EQ(m_repository->features()->front().state(), FeatureState::disabled);
    EXPECT_EQ(answers(*m_repository), (Answers{false, false, false, true}));

    m_repository->setUserPlan(UserPlan::premium);
    EXPECT_EQ(answers(*m_repository), (Answers{false, true, false, true}));
    // Business ranks above premium, so a setting that asks for Premium still passes.
    m_repository->setUserPlan(UserPlan::business);
    EXPECT_TRUE(m_repository->isBusinessAccountsEnabled());
    m_repository->setUserPlan(UserPlan::freemium);
    EXPECT_FALSE(m_repository->isBusinessAccountsEnabled());
    // Three plan changes have happened by now, and the one request is that of the fetch above.
    EXPECT_EQ(apitest::loggedRequests(QString::fromStdString(m_path)).size(), 1u);

    // The next document is evaluated with the plan in force.
    m_repository->setUserPlan(UserPlan::premium);
    // The same document is still being served. It was disabled under the freemium plan the first
    // time, so a true answer shows that the fetch used the stored plan.
    ASSERT_TRUE(fetch().document);
    EXPECT_TRUE(m_repository->isBusinessAccountsEnabled());
}

// Covers two kinds of failure, a document that cannot be fetched and one that cannot be decoded.
// The answers recorded in `before` mix true and false, so a cleared list or a wrongly filled one
// would both show.
TEST_F(FeatureEvaluation, AFailedFetchKeepsTheEarlierAnswers) {
    EXPECT_EQ(answers(*m_repository), (Answers{false, false, false, false}));
    serve(
        document(json::array({config("forceUpdate", kTrue), config("shareOptionEnabled", kTrue)})));
    ASSERT_TRUE(fetch().document);
    const Answers before = answers(*m_repository);
    ASSERT_EQ(before, (Answers{true, false, true, false}));

    withdraw();
    FetchOutcome outcome = fetch();
    EXPECT_FALSE(outcome.document);
    // The failed request arrives as a CommonError, whereas the unreadable bodies below arrive as a
    // DecodingError.
    EXPECT_TRUE(rx::errorAs<CommonError>(outcome.error));
    EXPECT_EQ(answers(*m_repository), before);
    EXPECT_EQ(logged("Features fetch failed with error: "), 1u);

    // A hostile host: every document fails as a whole.
    json deep = true;
    // Each round wraps the value in one more array, giving true inside 100 nested arrays.
    for (int level = 0; level < 100; ++level) {
        deep = json::array({deep});
    }
    // The bodies cover values and weights of a wrong type, a missing weight, deep nesting, a
    // feature name that is a number, an object with nothing but configs, and top levels that are
    // no object. In the seventh the first entry is valid, so it also shows that a document is not
    // applied in part.
    const json bad[] = {
        document(json::array({config("forceUpdate", {{{"value", 1.5}, {"weight", 1}}})})),
        document(json::array({config("forceUpdate", {{{"value", nullptr}, {"weight", 1}}})})),
        document(json::array({config("forceUpdate", {{{"value", true}, {"weight", 1.5}}})})),
        document(json::array({config("forceUpdate", {{{"value", true}, {"weight", "1"}}})})),
        document(json::array({config("forceUpdate", {{{"value", true}}})})),
        document(json::array({config("forceUpdate", {{{"value", deep}, {"weight", 1}}})})),
        document(json::array({config("forceUpdate", kTrue), {{"feature", 3}}})),
        json{{"configs", json::array()}},
        json::array(),
        json("text"),
    };
    for (const json& body : bad) {
        serve(body);
        outcome = fetch();
        // The body is added to the failure message, cut to 200 characters, to tell which of the
        // documents was accepted.
        EXPECT_FALSE(outcome.document) << body.dump().substr(0, 200);
        EXPECT_TRUE(rx::errorAs<api::DecodingError>(outcome.error)) << body.dump().substr(0, 200);
        // Checked after each body, so a change is noticed at the document that caused it.
        EXPECT_EQ(answers(*m_repository), before);
    }
    // One line from the withdrawn document plus one for each of the ten bad bodies, 11 in all:
    // each failure is logged exactly once.
    EXPECT_EQ(logged("Features fetch failed with error: "), 1u + std::size(bad));
}

}  // namespace
}  // namespace flagstest
