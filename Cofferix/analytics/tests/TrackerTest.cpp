// The tracker's decisions: opt-out, the offline queue, the shortcuts and its companions.
#include <cmath>
#include <limits>
#include <thread>

#include "AnalyticsFixture.h"
#include "FakeFilesGrouping.h"
#include "analytics/FileSizeTracker.h"
#include "analytics/ShareAnalyticsService.h"
#include "core/CXCoreSyncResult.h"
#include "dispatch/testing/MainLoop.h"
#include "net/ReachabilityHandler.h"
#include "rx/PublishSubject.h"

namespace analyticstest {
namespace {

using namespace cofferix;
using nlohmann::json;

// Takes the category from the action and leaves the value at 0 and the optional fields empty, for
// cases where only the action or the label matters.
TrackableEvent event(EventAction action, const QString& label = {}) {
    return {category(action), action, label, 0, {}, {}, {}};
}

// The labels in the order of sending, which lets one comparison check both content and order.
std::vector<std::string> labels(const std::vector<json>& hits) {
    std::vector<std::string> result;
    for (const auto& hit : hits) {
        result.push_back(hit["el"]);
    }
    return result;
}

TEST_F(AnalyticsTest, WithEventsDisabledAScreenIsStillLoggedAndNothingGoes) {
    m_settings->set(defaultsKeys::disableEvents, true);
    // Offline on purpose: an event that is allowed would now wait in the queue, so the empty queue
    // below shows that the opt-out also keeps events from being stored.
    m_network->setOnline(false);
    Tracker::trackEvent(event(EventAction::searchScreen));
    Tracker::trackEvent(event(EventAction::openApp));
    EXPECT_EQ(m_log.count("Screen: searchScreen"), 1U);
    EXPECT_TRUE(sentHits().empty());
    EXPECT_TRUE(Tracker::queuedEvents().empty());
}

TEST_F(AnalyticsTest, EventsOfflineWaitAndGoInOrderWhenTheConnectionReturns) {
    // Connects the return of the network to the flush, a link this case needs because it never
    // calls sendQueuedEvents itself.
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
    m_network->setOnline(false);
    for (const char* label : {"1", "2", "3"}) {
        Tracker::trackEvent(event(EventAction::openApp, label));
    }
    EXPECT_TRUE(sentHits().empty());
    ASSERT_EQ(Tracker::queuedEvents().size(), 3U);

    m_network->setOnline(true);
    // setOnline returns once the monitor knows of the route, but the flush still has to come
    // through the main loop, hence the wait.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return sentHits().size() == 3; }));
    EXPECT_EQ(labels(sentHits()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Tracker::queuedEvents().empty());
    // sentHits shows what was handed over for sending; this confirms that all three also reached
    // the service.
    EXPECT_EQ(loggedHits(3).size(), 3U);
}

TEST_F(AnalyticsTest, AnEventFlushedAfterTheOptOutIsDropped) {
    Tracker::reachabilityHandler().onConnectionOn = &Tracker::sendQueuedEvents;
    m_network->setOnline(false);
    Tracker::trackEvent(event(EventAction::openApp));
    // Set after the event was queued and before the connection returns, so the choice has to be
    // read again at the flush.
    m_settings->set(defaultsKeys::disableEvents, true);
    m_network->setOnline(true);
    // Waits for the queue rather than for a hit, since no hit is to come.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return Tracker::queuedEvents().empty(); }));
    EXPECT_TRUE(sentHits().empty());
}

TEST_F(AnalyticsTest, AnEventStillOfflineAtTheFlushIsDroppedByIt) {
    m_network->setOnline(false);
    Tracker::trackEvent(event(EventAction::openApp));
    // Called by hand while the network is still off. The flush empties the queue first and
    // foremost: the event is neither sent nor put back.
    Tracker::sendQueuedEvents();
    EXPECT_TRUE(Tracker::queuedEvents().empty());
    EXPECT_TRUE(sentHits().empty());
}

TEST_F(AnalyticsTest, WithoutAMonitorEveryEventGoesAtOnce) {
    // Built by hand rather than by the fixture, with a null monitor in the handler and a null
    // pointer in the hit environment.
    Tracker::Collaborators collaborators{
        m_settings,
        std::make_shared<AnalyticsSender>(AnalyticsSender::Collaborators{
            HitEnvironment{m_settings, nullptr, {}}, [noting = m_noting] { return noting; },
            m_baseURL, m_log.logger()}),
        [this] { return std::make_unique<net::ReachabilityHandler>(nullptr, m_log.logger()); },
        {},
        &m_log.logger()};
    Tracker::configure(collaborators);
    Tracker::trackEvent(event(EventAction::openApp));
    // Read without pumping the main loop, so the event must have gone within trackEvent itself and
    // not by way of the queue.
    EXPECT_EQ(sentHits().size(), 1U);
    // Without a bundle there is no version and no identifier.
    const json hits = loggedHits(1);
    ASSERT_EQ(hits.size(), 1U);
    for (const char* key : {"dh", "cd1", "av"}) {
        EXPECT_FALSE(hits[0]["hit"].contains(key)) << key;
    }
}

TEST_F(AnalyticsTest, TheCurrentLockerEventNeedsAShownLocker) {
    // No locker is shown yet, so there is no category to give the event and it is dropped.
    Tracker::trackCurrentLockerEvent(EventAction::searchAction, "x");
    EXPECT_TRUE(sentHits().empty());
    m_locker = PresentedLockerKind::cloud;
    Tracker::trackCurrentLockerEvent(EventAction::exportDecryptedIntent, "copy",
                                     rawValue(ExportDecryptedSource::fileMenuSource));
    // The category follows the locker shown at the moment of the call: cloud gave
    // cloudFileManagement, local gives fileManagement.
    m_locker = PresentedLockerKind::local;
    Tracker::trackCurrentLockerEvent(EventAction::openAction, "folder");
    ASSERT_EQ(sentHits().size(), 2U);
    EXPECT_EQ(sentHits()[0]["ec"], "cloudFileManagement");
    EXPECT_EQ(sentHits()[0]["cd2"], "fileMenuSource");
    EXPECT_EQ(sentHits()[1]["ec"], "fileManagement");
    EXPECT_EQ(sentHits()[1]["el"], "folder");
    EXPECT_FALSE(sentHits()[1].contains("cd2"));
    EXPECT_FALSE(sentHits()[1].contains("cm1"));
}

// The outcome for one file of a sync run; without an error it stands for a success.
CXCoreSyncFileResult file(CXCoreSyncFileOperation operation,
                          std::optional<CXCoreError> error = std::nullopt) {
    CXCoreSyncFileResult result;
    result.operationPerformed = operation;
    result.error = std::move(error);
    return result;
}

TEST_F(AnalyticsTest, ASyncRunReportsItsFailuresByTextAndItsCounts) {
    using Op = CXCoreSyncFileOperation;
    // Two errors whose texts differ; the core's own messages are not what is counted.
    const CXCoreError readOnly =
        CXCoreError::executionError({CXCoreErrorType::cxSyncNoWritePermission, "a"});
    const CXCoreError other = CXCoreError::unknownError("b");
    const QString full = readOnly.errorDescription();
    const QString gone = other.errorDescription();
    // The counts below are keyed by text, so two equal texts would merge into one entry and the
    // case would prove nothing.
    ASSERT_NE(full, gone);
    // Nine results: three uploads, five downloads and one unsupported. One upload and two
    // downloads carry an error.
    Tracker::trackSyncCompletion(CXCoreSyncResult(
        true, std::nullopt,
        {file(Op::upload, readOnly),
         file(Op::download,
              CXCoreError::executionError({CXCoreErrorType::cxSyncNoWritePermission, "c"})),
         file(Op::download, other), file(Op::upload), file(Op::upload), file(Op::download),
         file(Op::download), file(Op::download), file(Op::unsupported)}));
    ASSERT_EQ(sentHits().size(), 3U);
    std::map<std::string, std::int64_t> counts;
    // The failures come before the summary, but their order among themselves is left open, so they
    // are gathered in a map.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sentHits()[i]["ea"], "syncFileFail");
        EXPECT_EQ(sentHits()[i]["ec"], "cloudFileManagement");
        counts[sentHits()[i]["el"]] = sentHits()[i]["cm1"];
    }
    // The errors made with "a" and "c" share a type and so a text, which gives 2 for one label;
    // the third error stands alone with 1.
    EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{{full.toStdString(), 2},
                                                           {gone.toStdString(), 1}}));
    // One summary follows the failures, even though some files failed. It carries one number as
    // text in el and the other as an integer in ev.
    EXPECT_EQ(sentHits()[2]["ea"], "syncLockerSuccess");
    EXPECT_EQ(sentHits()[2]["el"], "3");
    EXPECT_EQ(sentHits()[2]["ev"], 5);
    EXPECT_FALSE(sentHits()[2].contains("cm1"));
}

TEST_F(AnalyticsTest, AFailedSyncWithoutAnErrorSendsAnEmptyLabelAndLogs) {
    Tracker::trackSyncCompletion(CXCoreSyncResult(false, std::nullopt, {}));
    ASSERT_EQ(sentHits().size(), 1U);
    EXPECT_EQ(sentHits()[0]["ea"], "syncLockerFail");
    EXPECT_EQ(sentHits()[0]["el"], "");
    EXPECT_EQ(sentHits()[0]["ev"], 0);
    const auto lines = m_log.lines();
    // Matched at the end of the line, because the missing error must leave nothing after the final
    // blank.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.ends_with("Handle sync completion with error ");
                            }),
              1);
}

TEST_F(AnalyticsTest, FileSizesGoPerGroupWithTheSourceAndTheFallbackCategory) {
    // A plain local passed by reference; it holds the completions, so it must outlive the finish
    // calls and the drain.
    FakeFilesGrouping grouping;
    const QList<QUrl> urls{QUrl::fromLocalFile("/a.png")};
    // No category given: the expected hits show fileManagement as the fallback. The second call
    // names both a category and a source, and only its hit carries cd2.
    FileSizeTracker::track(grouping, std::nullopt, EventAction::addFileSuccess, urls, std::nullopt);
    FileSizeTracker::track(grouping, EventCategory::cloudFileManagement, EventAction::addFileIntent,
                           urls, AddFilesSource::dragDrop);
    FileSizeTracker::track(grouping, std::nullopt, EventAction::addFileIntent, urls, std::nullopt);
    ASSERT_EQ(grouping.pending(), 3U);
    EXPECT_EQ(grouping.urlsOf(0), urls);
    // The results are posted in the order of the requests, so the hits can be compared by
    // position: two from the first grouping, one from the second, none from the third.
    grouping.finish(0, std::vector<FilesGroup>{{"images", 300, 3}, {"documents", 10, 1}});
    grouping.finish(1, std::vector<FilesGroup>{{"images", 5, 1}});
    grouping.finish(2, FilesGroupingError{QStringLiteral("cannot read the folder")});
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(sentHits().size(), 3U);
    // Lists only the keys this case is about; the loop checks these and leaves the common part of
    // the hit alone.
    const json expected[] = {
        {{"ec", "fileManagement"},
         {"ea", "addFileSuccess"},
         {"el", "images"},
         {"ev", 300},
         {"cm1", 3}},
        {{"ec", "fileManagement"},
         {"ea", "addFileSuccess"},
         {"el", "documents"},
         {"ev", 10},
         {"cm1", 1}},
        {{"ec", "cloudFileManagement"},
         {"ea", "addFileIntent"},
         {"el", "images"},
         {"ev", 5},
         {"cm1", 1},
         {"cd2", "dragDrop"}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        for (const auto& [key, value] : expected[i].items()) {
            EXPECT_EQ(sentHits()[i][key], value) << i << " " << key;
        }
        EXPECT_EQ(sentHits()[i].contains("cd2"), expected[i].contains("cd2")) << i;
        EXPECT_FALSE(sentHits()[i].contains("cd3"));
    }
    // The failed grouping sends nothing and leaves its message in the log once.
    EXPECT_EQ(m_log.count("cannot read the folder"), 1U);
}

TEST_F(AnalyticsTest, SharedLockersAreReportedOnceBetweenTwoUnlocks) {
    rx::PublishSubject<rx::Unit> unlocks;
    auto service = ShareAnalyticsService::create(unlocks.asObservable());
    // The first report after creation goes out with 4. The second, with 5, is dropped; the unlock
    // opens the way again, so 6 is sent.
    service->trackLoadSharedLockers(4);
    service->trackLoadSharedLockers(5);
    unlocks.onNext(rx::Unit{});
    service->trackLoadSharedLockers(6);
    ASSERT_EQ(sentHits().size(), 2U);
    EXPECT_EQ(sentHits()[0]["ev"], 4);
    EXPECT_EQ(sentHits()[1]["ev"], 6);
    EXPECT_EQ(sentHits()[1]["ec"], "lockerShare");
    EXPECT_EQ(sentHits()[1]["ea"], "loadSharedLockers");
    EXPECT_EQ(sentHits()[1]["el"], "");
}

TEST_F(AnalyticsTest, AViewModeValueOutsideTheIntegersIsSkippedWithAWarning) {
    // Converting such a double to an integer is undefined in C++. The largest 64-bit integer is
    // about 9.22e18, so 1e19 is finite yet already too large.
    const double skipped[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e19, -1e300};
    for (double value : skipped) {
        Tracker::trackViewModeSelection(ViewModeLabel::iconView, value);
    }
    EXPECT_TRUE(sentHits().empty());
    // One warning for each skipped value, five here.
    EXPECT_EQ(m_log.count("Skipped a view mode selection"), std::size(skipped));
    // The fraction is cut off, not rounded: 64.9 is sent as 64.
    Tracker::trackViewModeSelection(ViewModeLabel::iconView, 64.9);
    Tracker::trackViewModeSelection(ViewModeLabel::listView, 0);
    ASSERT_EQ(sentHits().size(), 2U);
    EXPECT_EQ(sentHits()[0]["ev"], 64);
    EXPECT_EQ(sentHits()[0]["el"], "iconView");
    EXPECT_EQ(sentHits()[1]["el"], "listView");
    EXPECT_EQ(sentHits()[1]["ea"], "viewModeSelection");
}

}  // namespace
}  // namespace analyticstest

namespace analyticstest {
namespace {

TEST(TrackerThread, AnUseOffTheGuiThreadStopsTheProcess) {
    // The statement runs in a child process, which must end within queuedEvents and print the
    // message. If the call returned, the join would succeed and the test would fail. The new
    // thread is what makes the use one off the GUI thread.
    EXPECT_DEATH(std::thread([] { (void)cofferix::Tracker::queuedEvents(); }).join(),
                 "Tracker used off the GUI thread");
}

}  // namespace
}  // namespace analyticstest
