/*
 * Replays short sequences of pushes, index changes and removals on a ToolbarNavigationHistory and
 * compares the final list and index. Folders are single letters, so a whole history reads as a
 * string such as "ACD". Each step is a variant that the test body turns into one operation,
 * checking the index range along the way.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <variant>

#include "browser/actions/ToolbarNavigationHistory.h"

namespace cofferix {
namespace {

// The letter becomes the last path component, which the test reads back with fileName().
QUrl folder(char name) {
    return QUrl::fromLocalFile(QStringLiteral("/Volumes/Box/") + QLatin1Char(name));
}

// One step of a sequence: push a folder (0: no URL), move the index, or remove folders.
struct Push {
    char name;
};
// Writes the index field directly, so values outside the list are possible.
struct SetIndex {
    int index;
};
struct Remove {
    // One folder per letter; repeated and unknown letters are allowed.
    std::string names;
};
using Step = std::variant<Push, SetIndex, Remove>;

struct PushRemoveCase {
    const char* title;
    std::vector<Step> steps;
    std::string expectedUrls;
    int expectedIndex;
};

// Names the case in test listings.
void PrintTo(const PushRemoveCase& c, std::ostream* out) {
    *out << c.title;
}

class NavigationHistoryTest : public ::testing::TestWithParam<PushRemoveCase> {};

// Applies the steps in order to one history, then joins the remaining folder letters in list
// order.
TEST_P(NavigationHistoryTest, SequenceEndsWithTheListAndIndex) {
    ToolbarNavigationHistory history;
    for (const Step& step : GetParam().steps) {
        if (const auto* push = std::get_if<Push>(&step)) {
            history.push(push->name ? std::optional(folder(push->name)) : std::nullopt);
        } else if (const auto* set = std::get_if<SetIndex>(&step)) {
            history.currentDirectoryIndex = set->index;
        } else {
            QList<QUrl> removed;
            for (char name : std::get<Remove>(step).names) {
                removed << folder(name);
            }
            history.removeUrls(removed);
        }
        // The invariant holds after every step.
        if (history.urls.isEmpty()) {
            EXPECT_EQ(history.currentDirectoryIndex, 0);
        } else if (!std::holds_alternative<SetIndex>(step)) {
            // A SetIndex step is exempt because it stores its value unchecked; the next push or
            // removal has to bring the index back into range.
            EXPECT_GE(history.currentDirectoryIndex, 0);
            EXPECT_LT(history.currentDirectoryIndex, history.urls.size());
        }
    }
    std::string names;
    for (const QUrl& url : history.urls) {
        names += url.fileName().toStdString();
    }
    EXPECT_EQ(names, GetParam().expectedUrls);
    EXPECT_EQ(history.currentDirectoryIndex, GetParam().expectedIndex);
}

// A push is compared with the last entry, not the shown one: from A, B at index 0, pushing A drops
// B and gives "AA". Removal keeps the shown folder: A, B, C, D at index 3 without B is "ACD" at 2,
// while removing D itself empties the list. In the last case index 7 lets C be appended after B
// with nothing dropped; after -3, removing C leaves "AB" at 0, so a negative index does not count
// as showing C.
INSTANTIATE_TEST_SUITE_P(
    Sequences, NavigationHistoryTest,
    ::testing::Values(
        PushRemoveCase{"BackTwiceThenPushDropsTheForwardPart",
                       {Push{'A'}, Push{'B'}, Push{'C'}, SetIndex{0}, Push{'D'}},
                       "AD",
                       1},
        PushRemoveCase{"SameFolderTwiceAddsNothing", {Push{'A'}, Push{'B'}, Push{'B'}}, "AB", 1},
        PushRemoveCase{
            "ComparedWithTheLastEntry", {Push{'A'}, Push{'B'}, SetIndex{0}, Push{'B'}}, "AB", 1},
        PushRemoveCase{"BackThenPushOfTheShownFolder",
                       {Push{'A'}, Push{'B'}, SetIndex{0}, Push{'A'}},
                       "AA",
                       1},
        PushRemoveCase{"NoUrlChangesNothing", {Push{'A'}, Push{0}}, "A", 0},
        PushRemoveCase{"RemovingAnEarlierFolderKeepsTheShownOne",
                       {Push{'A'}, Push{'B'}, Push{'C'}, Push{'D'}, Remove{"B"}},
                       "ACD",
                       2},
        PushRemoveCase{"RemovingTheShownFolderClears",
                       {Push{'A'}, Push{'B'}, Push{'C'}, Push{'D'}, Remove{"D"}},
                       "",
                       0},
        PushRemoveCase{"RemovingALaterFolder",
                       {Push{'A'}, Push{'B'}, Push{'C'}, Push{'D'}, SetIndex{1}, Remove{"C"}},
                       "ABD",
                       1},
        PushRemoveCase{"RemovingFromAnEmptyHistory", {Remove{"A"}}, "", 0},
        PushRemoveCase{"RemovalsThatRepeatOrAreUnknown",
                       {Push{'A'}, Push{'B'}, Push{'A'}, Push{'C'}, Remove{"AAX"}},
                       "BC",
                       1},
        PushRemoveCase{"AnIndexSetOutsideIsTakenAsTheLast",
                       {Push{'A'}, Push{'B'}, SetIndex{7}, Push{'C'}, SetIndex{-3}, Remove{"C"}},
                       "AB",
                       0}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace cofferix
