// The hits as the analytics service receives them, read back from the emulator's request log.
#include <QGuiApplication>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>

#include "AnalyticsFixture.h"
#include "dispatch/testing/MainLoop.h"

namespace analyticstest {
namespace {

using namespace cofferix;
using nlohmann::json;

// The primary screen as width, "x" and height, so 1920 by 1080 gives "1920x1080". It is worked out
// on the running machine because the expected value differs from one to the next.
std::string screenSize() {
    const QSize size = QGuiApplication::primaryScreen()->size();
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Finds the hit by its action rather than its position, so the checks do not depend on the order
// in which the log lists the requests. A missing action is recorded as a failure and yields an
// empty object, which lets the caller carry on to its own comparison.
json hitFor(const json& hits, const std::string& action) {
    for (const auto& entry : hits) {
        if (entry["hit"]["ea"] == action) {
            return entry["hit"];
        }
    }
    ADD_FAILURE() << "no hit for " << action;
    return json::object();
}

TEST_F(AnalyticsTest, TheHitMapsAreExact) {
    Tracker::trackEvent(
        {EventCategory::fileManagement, EventAction::searchScreen, "", 0, {}, {}, {}});
    // This event fills each optional field. Its cm1 of 0 must still be sent, whereas the empty
    // optionals of the other two events must leave their keys out altogether.
    Tracker::trackEvent({EventCategory::cloudFileManagement, EventAction::syncFileFail, "disk full",
                         0, 0, "a", "b"});
    Tracker::trackEvent(
        {EventCategory::fileManagement, EventAction::quitApp, "", 7, {}, "app", {}});
    const json hits = loggedHits(3);
    ASSERT_EQ(hits.size(), 3U) << hits.dump();

    // The keys that all three hits share. The identifier, the system name and the screen size come
    // from the running environment, not from literals.
    const json common = {{"t", "event"},
                         {"cid", clientIdentifier().toStdString()},
                         {"ua", QSysInfo::prettyProductName().toStdString()},
                         {"sr", screenSize()},
                         {"dh", kBundleIdentifier},
                         {"cd1", kVersion},
                         {"av", kVersion}};
    // Only what an action adds to the common part; dt and dp belong to the screen event alone.
    const struct {
        std::string action;
        json own;
    } rows[] = {
        {"searchScreen",
         {{"ec", "fileManagement"},
          {"el", ""},
          {"ev", 0},
          {"dt", "searchScreen"},
          {"dp", kVersion}}},
        {"syncFileFail",
         {{"ec", "cloudFileManagement"},
          {"el", "disk full"},
          {"ev", 0},
          {"cm1", 0},
          {"cd2", "a"},
          {"cd3", "b"}}},
        {"quitApp", {{"ec", "fileManagement"}, {"el", ""}, {"ev", 7}, {"cd2", "app"}}},
    };
    for (const auto& row : rows) {
        json hit = hitFor(hits, row.action);
        // z differs from hit to hit, so only its presence is checked, and it is removed before the
        // exact comparison.
        ASSERT_TRUE(hit.contains("z")) << row.action;
        hit.erase("z");
        json expected = common;
        // update lays the row's own keys over the common ones; ea comes from the action, which
        // also served to find the hit.
        expected.update(row.own);
        expected["ea"] = row.action;
        EXPECT_EQ(hit, expected) << row.action;
        // The JSON library holds 7 and 7.0 to be equal, so the comparison above would not notice a
        // value sent as a floating-point number.
        EXPECT_TRUE(hitFor(hits, row.action)["ev"].is_number_integer());
    }
    EXPECT_TRUE(hitFor(hits, "syncFileFail")["cm1"].is_number_integer());
}

TEST_F(AnalyticsTest, TheHeadersAreTheContentTypeAndTheUserAgentOnly) {
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "", 0, {}, {}, {}});
    const json hits = loggedHits(1);
    ASSERT_EQ(hits.size(), 1U);
    EXPECT_EQ(hits[0]["method"], "POST");
    EXPECT_EQ(hits[0]["status"], 200);
    std::map<std::string, std::string> headers;
    for (const auto& pair : hits[0]["headers"]) {
        // Header names do not depend on case in HTTP, so they are lowered before the lookups
        // below.
        headers[QString::fromStdString(pair[0]).toLower().toStdString()] = pair[1];
    }
    EXPECT_EQ(headers["content-type"], "application/json;charset=utf-8");
    EXPECT_EQ(headers["user-agent"], "VexoApp Linux (regular/1.0) Linux/6.1.0");
    EXPECT_EQ(headers.count("authorization"), 0U);
    // The request was started with renewal off, in keeping with a hit that carries no
    // authorization header.
    EXPECT_EQ(m_noting->options.at(0).renewal, false);
}

TEST_F(AnalyticsTest, TheClientIdentifierIsMadeOnceAndKeptAcrossARestart) {
    EXPECT_FALSE(m_settings->get(defaultsKeys::instalationId));
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "1", 0, {}, {}, {}});
    // Pumps the main loop until the first request has completed; by then the identifier must be in
    // the settings, not just in the hit.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_noting->completed == 1; }));
    const auto stored = m_settings->get(defaultsKeys::instalationId);
    ASSERT_TRUE(stored);
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, without braces. QUuid's default text
    // is lower case within braces and would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(*stored)
                    .hasMatch())
        << stored->toStdString();
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "2", 0, {}, {}, {}});
    // A restart over the same settings folder.
    startTracker(reopenedSettings());
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "3", 0, {}, {}, {}});
    const json hits = loggedHits(3);
    ASSERT_EQ(hits.size(), 3U);
    for (const auto& entry : hits) {
        // Covers the event that made the identifier, the one after it and the one sent after the
        // restart.
        EXPECT_EQ(entry["hit"]["cid"], stored->toStdString());
    }
}

TEST_F(AnalyticsTest, AStoredIdentifierOfAnyFormIsSentUnchanged) {
    // Stored before the first event, so the value must be taken as it stands: neither checked
    // against the usual form nor replaced.
    m_settings->set(defaultsKeys::instalationId, QStringLiteral("not a uuid"));
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "", 0, {}, {}, {}});
    const json hits = loggedHits(1);
    ASSERT_EQ(hits.size(), 1U);
    EXPECT_EQ(hits[0]["hit"]["cid"], "not a uuid");
}

TEST_F(AnalyticsTest, TheCacheBusterHasEightCharactersOfTheAlphabetAndIsNewForEveryHit) {
    for (int i = 0; i < 2; ++i) {
        Tracker::trackEvent(
            {EventCategory::fileManagement, EventAction::openApp, "", 0, {}, {}, {}});
    }
    const json hits = loggedHits(2);
    ASSERT_EQ(hits.size(), 2U);
    const QRegularExpression alphabet(QStringLiteral("^[a-zA-Z0-9]{8}$"));
    for (const auto& entry : hits) {
        EXPECT_TRUE(alphabet.match(QString::fromStdString(entry["hit"]["z"])).hasMatch());
    }
    EXPECT_NE(hits[0]["hit"]["z"], hits[1]["hit"]["z"]);
    // Many draws: each one new, each from the alphabet.
    std::set<QString> drawn;
    // With eight characters out of 62 there are about 2.2e14 values. Among 200 even draws there
    // are 19,900 pairs, so a chance repeat is about one in ten billion and the test does not fail
    // by luck.
    for (int i = 0; i < 200; ++i) {
        const QString z = analyticsCacheBuster();
        EXPECT_TRUE(alphabet.match(z).hasMatch()) << z.toStdString();
        drawn.insert(z);
    }
    // The set drops repeats, so a size of 200 means that every draw was new.
    EXPECT_EQ(drawn.size(), 200U);
}

TEST_F(AnalyticsTest, TheViewportIsTheMainWindowsSizeWhenThereIsOne) {
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    // Tracked before m_windowSize is set: the window is already on screen, yet the hit must have
    // no vp. The size counts only once the fixture supplies it.
    Tracker::trackEvent(
        {EventCategory::fileManagement, EventAction::openApp, "none", 0, {}, {}, {}});
    m_windowSize = window.size();
    Tracker::trackEvent(
        {EventCategory::fileManagement, EventAction::openApp, "one", 0, {}, {}, {}});
    const json hits = loggedHits(2);
    ASSERT_EQ(hits.size(), 2U);
    for (const auto& entry : hits) {
        // The label tells the two hits apart, so their order in the log does not matter.
        if (entry["hit"]["el"] == "none") {
            EXPECT_FALSE(entry["hit"].contains("vp"));
        } else {
            EXPECT_EQ(entry["hit"]["vp"], "1280x800");
        }
    }
}

TEST_F(AnalyticsTest, AFailedHitIsLoggedOnceAndLost) {
    // A port where nothing listens: a fault rule on the shared emulator would hit other cases.
    m_baseURL = QStringLiteral("https://127.0.0.1:1");
    // Started anew after the address was changed, so that the tracker under test uses the
    // unreachable one.
    startTracker();
    Tracker::trackEvent({EventCategory::fileManagement, EventAction::openApp, "", 0, {}, {}, {}});
    // A request that cannot connect still counts as completed, which is what ends this wait.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return m_noting->completed == 1; }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_log.count("Analytics: "), 1U);
    // One start means no second try, and the empty queue below means that the hit was not kept for
    // later either.
    EXPECT_EQ(m_noting->started.size(), 1U);
    EXPECT_TRUE(Tracker::queuedEvents().empty());
}

}  // namespace
}  // namespace analyticstest
