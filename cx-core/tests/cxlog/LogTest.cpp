/*
 * Exercises the process-wide logger from set-up to shutdown and judges it by the text and files it
 * leaves. Most tests open a LogCapture, write records and search its text; those about files,
 * failures and repeated set-up call initialize and shutdown directly. Since the logger is shared
 * by the whole process, a test that sets it up by hand must also shut it down, or the next
 * initialize would change nothing. The last test covers the soft assertion, which reports through
 * the same log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <regex>
#include <thread>
#include <vector>

#include "cxlog/Assert.h"
#include "cxlog/Log.h"
#include "support/LogCapture.h"

namespace {

using cxlog::Level;
using cxlog::LoggingPolicy;

// Splits at '\n' and adds no empty line for a final newline: "a\n\nb\n" gives "a", "" and "b", and
// an empty text gives no lines. The line counts in the tests rely on this.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Runs the same expectations under both policies, so the line format cannot come to depend on
// which thread does the writing.
class LogPolicies : public testing::TestWithParam<LoggingPolicy> {};

TEST_P(LogPolicies, LinesCarryTimeLevelThreadCategoryAndText) {
    cxtest::LogCapture log({"sync"}, Level::trace, GetParam());
    cxlog::log(Level::info, "sync", "copied {} of {} files", 3, 7);
    cxlog::log(Level::error, "sync", "failed: {}", "disk full");
    const std::vector<std::string> lines = linesOf(log.text());
    ASSERT_EQ(lines.size(), 3u);  // the set-up line, then ours
    // The groups are the level letter, the category and the text. Time with milliseconds and the
    // numeric thread id are checked for shape only, since their values change from run to run.
    const std::regex shape(R"(\[\d\d:\d\d:\d\d:\d{3}\]\[([A-Z])\]\[\d+\]\[([a-z]+)\] (.*))");
    std::smatch m;
    // regex_match must cover the whole line, so stray text before or after the expected parts
    // fails as well.
    ASSERT_TRUE(std::regex_match(lines[0], m, shape)) << lines[0];
    EXPECT_EQ(m[1], "I");
    EXPECT_EQ(m[2], "cxlog");
    EXPECT_TRUE(std::regex_match(
        m[3].str(), std::regex(R"(initialized log at '.+', crash handler initialized: 'true')")))
        << m[3];
    ASSERT_TRUE(std::regex_match(lines[1], m, shape)) << lines[1];
    EXPECT_EQ(m[1], "I");
    EXPECT_EQ(m[2], "sync");
    EXPECT_EQ(m[3], "copied 3 of 7 files");
    ASSERT_TRUE(std::regex_match(lines[2], m, shape)) << lines[2];
    EXPECT_EQ(m[1], "E");
    EXPECT_EQ(m[3], "failed: disk full");
}

INSTANTIATE_TEST_SUITE_P(Both, LogPolicies,
                         testing::Values(LoggingPolicy::asynchronous, LoggingPolicy::synchronous),
                         [](const testing::TestParamInfo<LoggingPolicy>& info) {
                             return info.param == LoggingPolicy::asynchronous ? "Asynchronous"
                                                                              : "Synchronous";
                         });

TEST(Log, RecordsBelowTheGlobalLevelAreDropped) {
    cxtest::LogCapture log({"sync"}, Level::warning);
    cxlog::log(Level::info, "sync", "chatter");
    cxlog::log(Level::warning, "sync", "kept");
    const std::string text = log.text();
    EXPECT_EQ(text.find("chatter"), std::string::npos);
    EXPECT_NE(text.find("[W]["), std::string::npos);
    EXPECT_NE(text.find("kept"), std::string::npos);
}

// A record for an unregistered category is not lost: it is written under "cxlog" as a warning,
// with its arguments already filled in ("hello 5").
TEST(Log, AnUnknownCategoryIsReportedOnceInCxlogWithTheEntry) {
    cxtest::LogCapture log({"sync"});
    cxlog::log(Level::info, "nowhere", "hello {}", 5);
    const std::string text = log.text();
    EXPECT_EQ(count(text, "ATTENTION!"), 1u);
    EXPECT_NE(text.find("[W]"), std::string::npos);
    EXPECT_NE(
        text.find("[cxlog] ATTENTION! category 'nowhere' not defined, log entry (2): hello 5\n"),
        std::string::npos)
        << text;
}

// A record sent at level off must vanish on both paths, the registered category and the fallback
// for unknown ones. Otherwise the second call would leave an ATTENTION! line.
TEST(Log, LevelOffWritesNothingEvenToTheFallback) {
    cxtest::LogCapture log({"sync"});
    cxlog::log(Level::off, "sync", "silent");
    cxlog::log(Level::off, "nowhere", "silent too");
    const std::string text = log.text();
    EXPECT_EQ(text.find("silent"), std::string::npos);
    EXPECT_EQ(text.find("ATTENTION!"), std::string::npos);
}

TEST(Log, PlaceholdersInArgumentsAreWrittenLiterally) {
    cxtest::LogCapture log({"sync"});
    // The braces arrive inside an argument. If the finished text were formatted a second time,
    // "{}" and "{0}" would be taken for placeholders and the line would change or fail.
    cxlog::log(Level::info, "sync", "{}", "a {} b {0}");
    EXPECT_NE(log.text().find("[sync] a {} b {0}\n"), std::string::npos);
}

TEST(Log, ASecondInitializeChangesNothing) {
    cxtest::LogCapture log({"sync"});
    cxtest::TempDir other;
    // While a set-up is active, initialize still returns true but ignores its arguments: the other
    // file is not created, and "journal" stays an unknown category that goes to the fallback in
    // the first log.
    EXPECT_TRUE(cxlog::initialize(true, other.path() / "other.txt", {"journal"}, Level::trace,
                                  Level::trace, LoggingPolicy::synchronous));
    cxlog::log(Level::info, "journal", "where");
    EXPECT_FALSE(std::filesystem::exists(other.path() / "other.txt"));
    EXPECT_NE(log.text().find("ATTENTION! category 'journal'"), std::string::npos);
}

TEST(Log, ReservedCategoryNamesFailTheSetUpForGood) {
    cxtest::TempDir dir;
    // "assert" belongs to the logger itself, so one reserved name makes the whole set-up fail,
    // valid names included. Nothing is left to shut down and no crash file is set.
    EXPECT_FALSE(cxlog::initialize(false, dir.path() / "a.txt", {"assert", "sync"}, Level::info,
                                   Level::info, LoggingPolicy::asynchronous));
    EXPECT_FALSE(cxlog::shutdown());
    EXPECT_FALSE(cxlog::crashFilePath().has_value());
    // "cxlog" stays registered from the failed attempt.
    EXPECT_FALSE(cxlog::initialize(false, dir.path() / "b.txt", {"sync"}, Level::info, Level::info,
                                   LoggingPolicy::asynchronous));
}

TEST(Log, AFileThatCannotBeOpenedFailsAndALaterSetUpWorks) {
    cxtest::TempDir dir;
    // "plain" is a regular file, so no folder can exist at that path and opening the log beneath
    // it must fail. Unlike the reserved name, this failure leaves nothing behind that blocks the
    // next set-up.
    cxtest::writeFile(dir.path() / "plain", "not a folder");
    EXPECT_FALSE(cxlog::initialize(false, dir.path() / "plain" / "core.txt", {"sync"}, Level::info,
                                   Level::info, LoggingPolicy::asynchronous));
    EXPECT_FALSE(cxlog::crashFilePath().has_value());
    cxtest::LogCapture log({"sync"});
    cxlog::log(Level::info, "sync", "after");
    EXPECT_NE(log.text().find("after"), std::string::npos);
}

TEST(Log, NeitherConsoleNorFileDiscardsEverything) {
    // Having no output at all counts as a successful set-up, so callers need no special case, and
    // shutdown has something to end.
    EXPECT_TRUE(cxlog::initialize(false, std::nullopt, {"sync"}, Level::trace, Level::trace,
                                  LoggingPolicy::asynchronous));
    EXPECT_FALSE(cxlog::crashFilePath().has_value());
    cxlog::log(Level::info, "sync", "into nothing");
    EXPECT_TRUE(cxlog::shutdown());
}

TEST(Log, AfterShutdownNothingIsWrittenAndSetUpWorksAgain) {
    cxtest::TempDir dir;
    const auto first = dir.path() / "first.txt";
    ASSERT_TRUE(cxlog::initialize(false, first, {"sync"}, Level::info, Level::info,
                                  LoggingPolicy::asynchronous));
    // The crash file goes into the folder of the log file under a fixed name.
    EXPECT_EQ(cxlog::crashFilePath(), dir.path() / "crash_stacktrace.log");
    EXPECT_TRUE(cxlog::shutdown());
    // shutdown returns true only when it ended an active set-up, so the repeated call reports
    // false.
    EXPECT_FALSE(cxlog::shutdown());
    cxlog::log(Level::error, "sync", "lost");
    EXPECT_EQ(cxtest::readFile(first).find("lost"), std::string::npos);

    // A fresh set-up may register "sync" again, which shows that shutdown released the name.
    cxtest::LogCapture again({"sync"});
    cxlog::log(Level::info, "sync", "second run");
    EXPECT_NE(again.text().find("second run"), std::string::npos);
}

TEST(Log, TheFileIsAppendedNotTruncated) {
    cxtest::TempDir dir;
    const auto file = dir.path() / "core.txt";
    cxtest::writeFile(file, "earlier run\n");
    ASSERT_TRUE(cxlog::initialize(false, file, {"sync"}, Level::info, Level::info,
                                  LoggingPolicy::asynchronous));
    cxlog::log(Level::info, "sync", "this run");
    ASSERT_TRUE(cxlog::shutdown());
    const std::string text = cxtest::readFile(file);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the old line.
    EXPECT_EQ(text.rfind("earlier run\n", 0), 0u);
    EXPECT_NE(text.find("this run"), std::string::npos);
}

TEST(Log, MissingFoldersOfTheLogFileAreCreated) {
    cxtest::TempDir dir;
    const auto file = dir.path() / "Cofferix" / "CXCoreLogs" / "core.txt";
    ASSERT_TRUE(cxlog::initialize(false, file, {"sync"}, Level::info, Level::info,
                                  LoggingPolicy::asynchronous));
    ASSERT_TRUE(cxlog::shutdown());
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Whatever the umask, only the user can read the log or look into its folder.
TEST(Log, TheFolderAndTheFileArePrivate) {
    cxtest::TempDir dir;
    const auto folder = dir.path() / "Cofferix" / "CXCoreLogs";
    const auto file = folder / "core.txt";
    // The second case starts with a folder (0755) and a file (0644) that are already there and too
    // open. Set-up must tighten them, not just create new ones privately.
    const auto existing = dir.path() / "open";
    std::filesystem::create_directory(existing);
    std::filesystem::permissions(existing, std::filesystem::perms(0755));
    cxtest::writeFile(existing / "core.txt", "earlier run\n");
    std::filesystem::permissions(existing / "core.txt", std::filesystem::perms(0644));
    // Under umask 022 an ordinary new file would get 0644 (0666 without 022) and a new folder
    // 0755, so the modes expected below cannot come about by default.
    const mode_t previous = ::umask(022);
    for (const auto& path : {file, existing / "core.txt"}) {
        ASSERT_TRUE(cxlog::initialize(false, path, {"sync"}, Level::info, Level::info,
                                      LoggingPolicy::asynchronous));
        cxlog::log(Level::info, "sync", "written");
        ASSERT_TRUE(cxlog::shutdown());
        EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600))
            << path;
        EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions(),
                  std::filesystem::perms(0700))
            << path;
    }
    ::umask(previous);
    // The upper folder was created along the way and must be as private as the one that holds the
    // file.
    EXPECT_EQ(std::filesystem::status(dir.path() / "Cofferix").permissions(),
              std::filesystem::perms(0700));
}

TEST(Log, OneFilePerRunUnderTheHomeFolderNamedByTheLocalStartTime) {
    // tm counts years from 1900 and months from 0, so these fields mean 2 January 2024. With
    // tm_isdst at -1, mktime works out daylight saving itself. Going from local time to a time
    // point and back makes the expected name the same in every time zone.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 10;
    local.tm_isdst = -1;
    const auto start = std::chrono::system_clock::from_time_t(std::mktime(&local));
    EXPECT_EQ(cxlog::logFilePath("/home/ann", start),
              std::filesystem::path("/home/ann/Cofferix/CXCoreLogs/2024-01-02 13:45:10.txt"));
}

TEST(Log, BeforeSetUpRecordsAreLostSilently) {
    // Code that runs before the set-up may log freely, even at the highest severity or with an
    // empty category name; the call must not throw.
    EXPECT_NO_THROW(cxlog::log(Level::critical, "sync", "nobody listens {}", 1));
    EXPECT_NO_THROW(cxlog::log(Level::critical, "", "nor here"));
}

TEST(Log, AllThreadsRecordsArriveWhole) {
    cxtest::LogCapture log({"sync"});
    constexpr int kThreads = 8;
    constexpr int kRecords = 2000;  // more than the queue holds, so callers wait for room
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i) {
                cxlog::log(Level::info, "sync", "t{} r{}", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::string text = log.text();
    // 8 * 2000 = 16000 records must all arrive: a full queue may delay a caller but not drop its
    // record. Matching "[sync] t" also requires the prefix and the text to be joined unbroken.
    EXPECT_EQ(count(text, "[sync] t"), static_cast<std::size_t>(kThreads * kRecords));
    EXPECT_NE(text.find("[sync] t7 r1999\n"), std::string::npos);
}

TEST(Assert, ASoftAssertionLogsOneLineAndCarriesOn) {
    cxtest::LogCapture log({"sync"});
    bool carriedOn = false;
    // The macro logs the source text of its expression, so rewriting this expression means
    // changing the expected string below. The line number is left open, so that moving the test
    // does not break it.
    VEXO_ASSERT(1 + 1 == 3);
    carriedOn = true;
    const std::string text = log.text();
    EXPECT_TRUE(carriedOn);
    EXPECT_EQ(count(text, "[assert]"), 1u);
    EXPECT_NE(text.find("[E]"), std::string::npos);
    EXPECT_NE(text.find("[assert] false expression '1 + 1 == 3' (" __FILE__ " @ line "),
              std::string::npos)
        << text;
}

}  // namespace
