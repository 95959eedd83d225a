// The deletion's intent and success events from one grouping, as one table.
#include "AnalyticsFixture.h"
#include "FakeFilesGrouping.h"
#include "analytics/DeleteFilesActionHandlerTracker.h"
#include "dispatch/testing/MainLoop.h"

namespace analyticstest {
namespace {

using namespace cofferix;
using nlohmann::json;

// One row of the table: what the tracker is given, how the grouping ends and which hits must come
// of it. The rows are filled by position, so a field that is moved or inserted shifts the meaning
// of every row.
struct DeletionCase {
    const char* name;
    // Passed to both trackIntent and trackSuccess, yet only the intent events carry it: the
    // CloudLocker row expects cloudFileManagement for its intents and fileManagement for its
    // successes.
    EventCategory intentCategory;
    QList<QUrl> urls;
    // Either the list of groups or a FilesGroupingError; with an error the row expects no event.
    FilesGroupingResult grouping;
    // trackSuccess while the grouping still runs.
    bool successFirst = false;
    // (ec, ea, el, ev, cm1) of each event in order.
    std::vector<std::tuple<std::string, std::string, std::string, int, int>> events;
    // Null leaves the log unchecked; otherwise the text must be counted exactly once.
    const char* logLine = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeletionCase. Without it a failure would show the row as raw bytes.
void PrintTo(const DeletionCase& row, std::ostream* out) {
    *out << row.name;
}

// Each group turns into one event per phase: {"images", 300, 3} is sent with el "images", ev 300
// and cm1 3.
const std::vector<FilesGroup> imagesAndDocument{{"images", 300, 3}, {"documents", 10, 1}};
// Three images and one document, in step with the counts 3 and 1 above. The fake grouping only
// keeps the list, so the result never depends on what these paths hold.
const QList<QUrl> fourFiles{QUrl::fromLocalFile("/l/a.png"), QUrl::fromLocalFile("/l/b.jpg"),
                            QUrl::fromLocalFile("/l/c.gif"), QUrl::fromLocalFile("/l/d.pdf")};

class DeletionTrackerTest : public AnalyticsTest,
                            public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(DeletionTrackerTest, SendsTheEventsOfItsGroups) {
    const DeletionCase& row = GetParam();
    auto grouping = std::make_shared<FakeFilesGrouping>();
    auto tracker = DeleteFilesActionHandlerTracker::create(row.urls, grouping);
    tracker->trackIntent(row.intentCategory);
    // Fatal on failure, because urlsOf(0) and finish(0) below index this very request and at()
    // would throw without it.
    ASSERT_EQ(grouping->pending(), 1U);
    EXPECT_EQ(grouping->urlsOf(0), row.urls);
    // The success arrives while the groups are still unknown, so there is nothing to send yet; it
    // has to be remembered until the grouping ends.
    if (row.successFirst) {
        tracker->trackSuccess(row.intentCategory);
        EXPECT_TRUE(sentHits().empty());
    }
    // finish only posts the completion to the main queue. Without the drain that follows, the
    // tracker would not have its groups and the later trackSuccess would fall into the other case.
    grouping->finish(0, row.grouping);
    dispatch::testing::drainMainQueue();
    if (!row.successFirst) {
        tracker->trackSuccess(row.intentCategory);
    }
    // For the error rows and for NoFiles this is the whole check, as the loop below then has no
    // turn. For the others it keeps the index within the sent hits.
    ASSERT_EQ(sentHits().size(), row.events.size());
    for (std::size_t i = 0; i < row.events.size(); ++i) {
        const auto& [ec, ea, el, ev, cm1] = row.events[i];
        const json& hit = sentHits()[i];
        // Comparing whole objects makes an extra key fail too, such as a cd2 nobody asked for. The
        // values of cid, ua, sr and z are taken from the hit itself, so this table does not pin
        // them.
        EXPECT_EQ(hit, (json{{"t", "event"},
                             {"cid", hit["cid"]},
                             {"ua", hit["ua"]},
                             {"sr", hit["sr"]},
                             {"dh", kBundleIdentifier},
                             {"z", hit["z"]},
                             {"ec", ec},
                             {"ea", ea},
                             {"el", el},
                             {"ev", ev},
                             {"cm1", cm1},
                             {"cd1", kVersion},
                             {"av", kVersion}}))
            << i;
    }
    if (row.logLine) {
        EXPECT_EQ(m_log.count(row.logLine), 1U);
    }
}

const std::string fm = "fileManagement";
const std::string cfm = "cloudFileManagement";

// CloudLocker and SuccessBeforeTheGroups expect the same four events, so the order of success and
// grouping must not show in what is sent. The two error rows differ in that order and in the log
// line it leads to.
INSTANTIATE_TEST_SUITE_P(
    Table, DeletionTrackerTest,
    ::testing::Values(
        DeletionCase{"LocalLocker",
                     EventCategory::fileManagement,
                     fourFiles,
                     imagesAndDocument,
                     false,
                     {{fm, "deleteFileIntent", "images", 300, 3},
                      {fm, "deleteFileIntent", "documents", 10, 1},
                      {fm, "deleteFileSuccess", "images", 300, 3},
                      {fm, "deleteFileSuccess", "documents", 10, 1}}},
        DeletionCase{"CloudLocker",
                     EventCategory::cloudFileManagement,
                     fourFiles,
                     imagesAndDocument,
                     false,
                     {{cfm, "deleteFileIntent", "images", 300, 3},
                      {cfm, "deleteFileIntent", "documents", 10, 1},
                      {fm, "deleteFileSuccess", "images", 300, 3},
                      {fm, "deleteFileSuccess", "documents", 10, 1}}},
        DeletionCase{"SuccessBeforeTheGroups",
                     EventCategory::cloudFileManagement,
                     fourFiles,
                     imagesAndDocument,
                     true,
                     {{cfm, "deleteFileIntent", "images", 300, 3},
                      {cfm, "deleteFileIntent", "documents", 10, 1},
                      {fm, "deleteFileSuccess", "images", 300, 3},
                      {fm, "deleteFileSuccess", "documents", 10, 1}}},
        DeletionCase{"GroupingError",
                     EventCategory::fileManagement,
                     fourFiles,
                     FilesGroupingError{QStringLiteral("unreadable")},
                     false,
                     {},
                     "Failed to track deletion success due to group error"},
        DeletionCase{"GroupingErrorAfterTheSuccess",
                     EventCategory::fileManagement,
                     fourFiles,
                     FilesGroupingError{QStringLiteral("unreadable")},
                     true,
                     {},
                     "Failed to group files by extensions"},
        DeletionCase{
            "NoFiles", EventCategory::fileManagement, {}, std::vector<FilesGroup>{}, false, {}}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return info.param.name; });

TEST_F(AnalyticsTest, TheIntentEventsGoEvenWhenTheTrackerHasGone) {
    auto grouping = std::make_shared<FakeFilesGrouping>();
    auto tracker = DeleteFilesActionHandlerTracker::create(fourFiles, grouping);
    tracker->trackIntent(EventCategory::fileManagement);
    // Gives up the test's only reference while the fake still holds the completion. The two intent
    // events must therefore come from the completion without help from this reference.
    tracker.reset();
    grouping->finish(0, imagesAndDocument);
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(sentHits().size(), 2U);
    EXPECT_EQ(sentHits()[1]["ea"], "deleteFileIntent");
}

}  // namespace
}  // namespace analyticstest
