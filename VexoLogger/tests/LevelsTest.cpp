/*
 * Checks which messages a log level lets through and how levels are stored, changed and reported.
 * Defaults and the per-bundle table belong to the whole process, and a change to either writes a
 * report through the shared logger. The tests therefore hold a SharedLoggerScope and read the
 * lines written during it. Expected reports start from the defaults Verbose for the file and Off
 * for the console, so a test that changes a default must put it back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LogTestSupport.h"
#include "VexoLogger/LogLevel.h"
#include "VexoLogger/LoggerConfiguration.h"

namespace vexo {
namespace {

using vexotest::SharedLoggerScope;

// A configured level, the flag of a single message, and whether that message is let through.
struct PassCase {
    LogLevel level;
    LogFlag flag;
    bool passes;
};

class LevelFlagTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(LevelFlagTest, PassesWhenLevelAndFlagShareABit) {
    EXPECT_EQ(passes(GetParam().level, GetParam().flag), GetParam().passes);
}

// A level holds the bits of the flags it admits: info shares one with error, warning and info, but
// none with debug or verbose. Off has no bit in common with either end of the range, while all
// matches both.
INSTANTIATE_TEST_SUITE_P(Table, LevelFlagTest,
                         ::testing::Values(PassCase{LogLevel::info, LogFlag::error, true},
                                           PassCase{LogLevel::info, LogFlag::warning, true},
                                           PassCase{LogLevel::info, LogFlag::info, true},
                                           PassCase{LogLevel::info, LogFlag::debug, false},
                                           PassCase{LogLevel::info, LogFlag::verbose, false},
                                           PassCase{LogLevel::off, LogFlag::error, false},
                                           PassCase{LogLevel::off, LogFlag::verbose, false},
                                           PassCase{LogLevel::all, LogFlag::error, true},
                                           PassCase{LogLevel::all, LogFlag::verbose, true},
                                           PassCase{LogLevel::error, LogFlag::warning, false},
                                           PassCase{LogLevel::verbose, LogFlag::verbose, true}));

// The change reports quote these same texts, as in "Verbose" to "Info", so altering one alters the
// reports too.
TEST(LogLevelTest, Texts) {
    const std::vector<std::pair<LogLevel, std::string>> texts = {
        {LogLevel::off, "Off"},   {LogLevel::error, "Error"}, {LogLevel::warning, "Warning"},
        {LogLevel::info, "Info"}, {LogLevel::debug, "Debug"}, {LogLevel::verbose, "Verbose"},
        {LogLevel::all, "All"}};
    for (const auto& [level, expected] : texts) {
        EXPECT_EQ(text(level), expected);
    }
}

// The scope wrote exactly one line, ending in `end`.
void expectOneLineEndingWith(SharedLoggerScope& shared, const std::string& end) {
    const auto written = shared.writtenLines();
    // A failed assertion leaves this helper at once, so written[0] is not read from an empty list.
    // It does not stop the calling test.
    ASSERT_EQ(written.size(), 1u);
    // The end is compared because the line begins with the current date.
    EXPECT_TRUE(written[0].ends_with(end)) << written[0];
}

std::shared_ptr<const Bundle> otherBundle(const std::string& name) {
    return std::make_shared<const Bundle>("com.example." + name, std::nullopt);
}

// For tests that change the process-wide defaults.
class DefaultLevelTest : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so later tests find the starting values. GoogleTest
    // calls it before destroying the fixture, so the scope still exists while the resets make
    // their own reports.
    void TearDown() override {
        setDefaultFileVexoLogLevel(LogLevel::verbose);
        setDefaultConsoleVexoLogLevel(LogLevel::off);
    }
    SharedLoggerScope shared;
};

// The report is an info message, and the new level info still admits it.
TEST_F(DefaultLevelTest, VerboseToInfoGivesOneReport) {
    setDefaultFileVexoLogLevel(LogLevel::info);
    expectOneLineEndingWith(
        shared, "[Info] [main] > Default file log level was changed from \"Verbose\" to \"Info\"");
}

// The new level is in force before the report is logged, so a change to off silences the message
// about itself.
TEST_F(DefaultLevelTest, VerboseToOffFiltersItsOwnReport) {
    setDefaultFileVexoLogLevel(LogLevel::off);
    EXPECT_TRUE(shared.writtenLines().empty());
}

TEST_F(DefaultLevelTest, TheSameValueGivesNoReport) {
    setDefaultFileVexoLogLevel(LogLevel::verbose);
    EXPECT_TRUE(shared.writtenLines().empty());
}

// The console level changes but the report goes to the file, whose level is still verbose.
TEST_F(DefaultLevelTest, ConsoleChangeIsReportedToo) {
    setDefaultConsoleVexoLogLevel(LogLevel::error);
    expectOneLineEndingWith(shared,
                            "> Default console log level was changed from \"Off\" to \"Error\"");
}

// A bundle without an entry reads the current defaults at each lookup, while one with an entry
// keeps its own values. After the file default drops to error, "following" gives error and "fixed"
// still gives verbose, both through the index operator and through fileLogLevel().
TEST_F(DefaultLevelTest, ABundleWithAnEntryStopsFollowingTheDefaults) {
    auto& table = LoggerConfigurationTable::shared();
    const auto following = otherBundle("following");
    const auto fixed = otherBundle("fixed");
    // Has to be stored before the default changes: the point is that an entry counts by being
    // there, not by differing.
    table.set(fixed, {LogLevel::verbose, LogLevel::off});  // equal to the defaults, still an entry

    setDefaultFileVexoLogLevel(LogLevel::error);
    EXPECT_EQ(table[following], (LoggerConfiguration{LogLevel::error, LogLevel::off}));
    EXPECT_EQ(table[fixed], (LoggerConfiguration{LogLevel::verbose, LogLevel::off}));
    EXPECT_EQ(table.fileLogLevel(*following), LogLevel::error);
    EXPECT_EQ(table.fileLogLevel(*fixed), LogLevel::verbose);
}

// A bundle with no entry starts from the defaults, so storing verbose again is no change for the
// file and just the console part is reported.
TEST(ConfigurationTableTest, AConsoleOnlyChangeGivesOneReportBeginningConsole) {
    SharedLoggerScope shared;
    const auto bundle = otherBundle("console");
    LoggerConfigurationTable::shared().set(bundle, {LogLevel::verbose, LogLevel::warning});
    expectOneLineEndingWith(
        shared,
        "> Console log level for bundle \"console\" was changed from \"Off\" to \"Warning\"");
}

// One call that changes both levels makes two separate reports, the file's first.
TEST(ConfigurationTableTest, BothChangesGiveFileThenConsole) {
    SharedLoggerScope shared;
    const auto bundle = otherBundle("both");
    LoggerConfigurationTable::shared().set(bundle, {LogLevel::info, LogLevel::all});
    const auto written = shared.writtenLines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].ends_with(
        "> File log level for bundle \"both\" was changed from \"Verbose\" to \"Info\""));
    EXPECT_TRUE(written[1].ends_with(
        "> Console log level for bundle \"both\" was changed from \"Off\" to \"All\""));
}

// The plain thread has no queue, so the entry is stored and the report left out. The join comes
// before both checks, so an empty result cannot mean that the thread had not run yet.
TEST(ConfigurationTableTest, AWriteFromAThreadWithoutAQueueStoresAndDoesNotReport) {
    SharedLoggerScope shared;
    const auto bundle = otherBundle("offqueue");
    std::thread([&] {
        LoggerConfigurationTable::shared().set(bundle, {LogLevel::error, LogLevel::off});
    }).join();
    EXPECT_EQ(LoggerConfigurationTable::shared()[bundle].fileLogLevel, LogLevel::error);
    EXPECT_TRUE(shared.writtenLines().empty());
}

// The constructor moves a new bundle from verbose and off to info and error, giving a file report
// and then a console report.
TEST(ConfigurationTableTest, ALoggerWithOtherLevelsWritesItsEntryInTwoSteps) {
    SharedLoggerScope shared;
    // Declared before both loggers, so it is destroyed after them.
    cxtest::TempDir folder;
    const auto bundle = otherBundle("stepped");
    Logger logger(bundle, "", folder.path(), LogLevel::info, LogLevel::error);
    EXPECT_EQ(logger.configuration(), (LoggerConfiguration{LogLevel::info, LogLevel::error}));
    const auto written = shared.writtenLines();
    ASSERT_EQ(written.size(), 4u);  // the two steps, then the announcement over two lines
    EXPECT_TRUE(
        written[0].ends_with("> File log level for bundle \"stepped\" was changed from "
                             "\"Verbose\" to \"Info\""));
    EXPECT_TRUE(
        written[1].ends_with("> Console log level for bundle \"stepped\" was changed "
                             "from \"Off\" to \"Error\""));
    EXPECT_TRUE(written[2].ends_with("> New logger instance:"));
    // Compared whole, because the second line of a record has no date or label in front.
    EXPECT_EQ(written[3], "\tFile log level: Info");

    // The bundle already has an entry, so asking for the default levels does not overwrite it: the
    // second logger takes on info and error from the first.
    Logger later(bundle, "", folder.path(), LogLevel::verbose, LogLevel::off);
    EXPECT_EQ(later.configuration(), (LoggerConfiguration{LogLevel::info, LogLevel::error}));
}

}  // namespace
}  // namespace vexo
