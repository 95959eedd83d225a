/*
 * Checks the text of a finished log line: its fields and their order, the label of the queue or
 * thread that logged it, and the escaping of fields. The table test builds a record in a chosen
 * place, formats it with the application's own options and compares whole lines. A manual clock
 * fixes the time, so the thread id is the one part filled in at run time. Escaping, option sets
 * and the per-thread date formatter are also tested on their own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LogTestSupport.h"
#include "VexoLogger/EscapedText.h"
#include "VexoLogger/VexoLogFormatter.h"
#include "VexoLogger/VexoLoggerFactory.h"
#include "dispatch/SerialQueue.h"

namespace vexo {
namespace {

// Where the record is made, which decides its label: "[main]", the queue's label, or "thread-" and
// an id.
enum class Where { mainQueue, serialQueue, plainThread };

struct LineCase {
    std::string name;
    Where where;
    std::shared_ptr<const Bundle> bundle;
    std::string message;
    std::string expected;  // "<tid>" stands for the plain thread's id
};

// Builds and formats the row's record in the place it asks for. The thread id comes back through
// the reference, since a plain thread's id is not known until it runs.
std::string formatted(const LineCase& row, long& threadID) {
    const VexoLoggerFactory factory;
    const VexoLogFormatter formatter(factory.fileLogFormatterOptions,
                                     VexoLoggerFactory::lineDateFormat);
    std::string line;
    const auto make = [&] {
        // Constructed inside the lambda, because the record takes its queue label and thread id
        // from where it is made; built outside, each row would be labelled as the main queue.
        const VexoLogMessage record(row.bundle, {.message = row.message,
                                                 .level = LogLevel::info,
                                                 .flag = LogFlag::info,
                                                 .function = "viewDidLoad()",
                                                 .line = 42,
                                                 .timestamp = vexotest::ManualClock().now()});
        threadID = record.threadID();
        line = formatter.format(record);
    };
    switch (row.where) {
        case Where::mainQueue:
            // Runs on the test's own thread, which the expected lines label "[main]".
            make();
            break;
        case Where::serialQueue: {
            dispatch::SerialQueue queue("com.cxcore.queue");
            // The call has to finish before line is returned, as the lambda writes to it by
            // reference.
            queue.sync(make);
            break;
        }
        case Where::plainThread:
            // Joined at once: line and threadID are locals written by that thread, and the join
            // makes its writes visible here.
            std::thread(make).join();
            break;
    }
    return line;
}

class LineFormatTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFormatTest, Line) {
    long threadID = 0;
    std::string expected = GetParam().expected;
    const std::string line = formatted(GetParam(), threadID);
    // Rows without the placeholder are compared as they stand. The 5 is the length of "<tid>", so
    // just the placeholder is replaced.
    if (const auto at = expected.find("<tid>"); at != std::string::npos) {
        expected.replace(at, 5, std::to_string(threadID));
    }
    EXPECT_EQ(line, expected);
}

// A bundle other than the main one. The bundle option is on for every row, yet it adds "[Kit]" for
// this one and nothing for the main bundle.
const auto kitBundle = std::make_shared<const Bundle>(
    "com.cofferix.Kit", Bundle::InfoDictionary{{"CFBundleName", "Kit"}});

// The clock's time is 08:15:02.125 UTC, 09:15:02.125 in the tests' zone.
INSTANTIATE_TEST_SUITE_P(
    Table, LineFormatTest,
    ::testing::Values(
        LineCase{"MainQueue", Where::mainQueue, Bundle::main(), "Started app with user logged out",
                 "2025-01-31 09:15:02.125 +0100 [Info] [main] > Started app with user logged out"},
        LineCase{"SerialQueue", Where::serialQueue, Bundle::main(), "synced",
                 "2025-01-31 09:15:02.125 +0100 [Info] com.cxcore.queue > synced"},
        LineCase{"PlainThread", Where::plainThread, Bundle::main(), "x",
                 "2025-01-31 09:15:02.125 +0100 [Info] thread-<tid> > x"},
        LineCase{"EmptyMessage", Where::mainQueue, Bundle::main(), "",
                 "2025-01-31 09:15:02.125 +0100 [Info] [main] > "},
        LineCase{"LineBreaksKept", Where::mainQueue, Bundle::main(), "one\n\ttwo",
                 "2025-01-31 09:15:02.125 +0100 [Info] [main] > one\n\ttwo"},
        LineCase{"OtherBundleNamed", Where::mainQueue, kitBundle, "k",
                 "2025-01-31 09:15:02.125 +0100 [Kit] [Info] [main] > k"}),
    [](const auto& info) { return info.param.name; });

TEST(LineFormatTest, EveryOptionInItsPlace) {
    // 127 is 1111111 in binary, so the seven lowest option bits are set.
    const VexoLogFormatter all(VexoLogFormatter::Options(127), "HH:mm");
    const VexoLogMessage record(Bundle::main(), {.message = "m",
                                                 .level = LogLevel::error,
                                                 .flag = LogFlag::error,
                                                 .file = "/src/Kit/Button.cpp",
                                                 .function = "tap()",
                                                 .line = 7,
                                                 .timestamp = vexotest::ManualClock().now()});
    // The main bundle is left out even with its option on, and the file's path is cut to its last
    // part.
    EXPECT_EQ(all.format(record), "09:15 [Error] [main] [Button.cpp:7] tap() > m");

    // Without the file option the brackets hold the line number alone. The empty date format has
    // no effect, since the date option is off.
    const VexoLogFormatter lineOnly({VexoLogFormatter::Options::lineNumber}, "");
    EXPECT_EQ(lineOnly.format(record), "[7] > m");
}

// Bundle name, queue label, file name and function each contain a line break or carriage return.
// Left raw, they could make one record look like several lines. The message is different: the
// LineBreaksKept row shows the formatter passing its breaks through.
TEST(LineFormatTest, FieldsFromOutsideTheFormatterAreEscaped) {
    const VexoLogFormatter all(VexoLogFormatter::Options(127), "HH:mm");
    const auto bundle = std::make_shared<const Bundle>(
        "com.cofferix.Kit", Bundle::InfoDictionary{{"CFBundleName", "K\nit"}});
    std::string line;
    dispatch::SerialQueue queue("queue\nforged");
    // The record has to be made on the queue, or its label would not be the one under test.
    queue.sync([&] {
        line = all.format(VexoLogMessage(bundle, {.message = "m",
                                                  .level = LogLevel::error,
                                                  .flag = LogFlag::error,
                                                  .file = "/src/B\rutton.cpp",
                                                  .function = "tap\n()",
                                                  .line = 7,
                                                  .timestamp = vexotest::ManualClock().now()}));
    });
    EXPECT_EQ(line, "09:15 [K\\nit] [Error] queue\\nforged [B\\rutton.cpp:7] tap\\n() > m");
}

struct EscapeCase {
    const char* name;
    std::string text;
    std::string escaped;
};

// Cases print by name.
void PrintTo(const EscapeCase& row, std::ostream* out) {
    *out << row.name;
}

// Tests the escaping function directly, without a formatter around it.
class EscapedTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedTextTest, Table) {
    EXPECT_EQ(escapedText(GetParam().text), GetParam().escaped);
}

// Tab, line feed and carriage return get short forms, other control characters a hexadecimal one,
// and a backslash already in the text is not doubled. The length 8 is given because the text
// begins with a zero byte, which would otherwise end it at once. U+00A0 and U+2027 lie just
// outside the escaped characters and stay. The last two texts stop in the middle of a UTF-8
// sequence and come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedTextTest,
    ::testing::Values(EscapeCase{"Plain", "Opened 'Ünïcödé – 日本' \\n as text",
                                 "Opened 'Ünïcödé – 日本' \\n as text"},
                      EscapeCase{"Breaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
                      EscapeCase{"OtherControls", std::string("\0\x01\x1b[31m\x7f", 8),
                                 "\\x00\\x01\\x1B[31m\\x7F"},
                      EscapeCase{"NextLineAndC1", "a\u0085b\u009bc\u00a0",
                                 "a\\u0085b\\u009Bc\u00a0"},
                      EscapeCase{"LineAndParagraphSeparators", "a\u2028b\u2029c\u2027",
                                 "a\\u2028b\\u2029c\u2027"},
                      EscapeCase{"CutSequencesKept", "a\xc2", "a\xc2"},
                      EscapeCase{"CutSeparatorKept", "a\xe2\x80", "a\xe2\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineFormatTest, OptionsAreASet) {
    using Options = VexoLogFormatter::Options;
    const Options some{Options::date, Options::level};
    // Options combine as bits: date and level together hold 1 and 4, bundle adds 2 to make 7, and
    // the thread name adds 8 to make the 15 of the file options.
    EXPECT_EQ(some.rawValue(), 5);
    EXPECT_TRUE(some.contains(Options::level));
    EXPECT_FALSE(some.contains(Options::bundle));
    EXPECT_EQ((some | Options::bundle).rawValue(), 7);
    EXPECT_EQ((some & Options::level), Options::level);
    EXPECT_EQ(VexoLoggerFactory().fileLogFormatterOptions.rawValue(), 15);
}

// Compares addresses: the same thread and format must give the same object again, another thread a
// different one. The other thread's pointer is compared but not dereferenced, because its
// formatter may be gone once the thread has ended.
TEST(DateFormatterTest, EachThreadHasItsOwnFormatter) {
    const DateFormatter* mine = &cachedDateFormatter("yyyy");
    const DateFormatter* theirs = nullptr;
    std::thread([&] { theirs = &cachedDateFormatter("yyyy"); }).join();
    EXPECT_EQ(&cachedDateFormatter("yyyy"), mine);
    EXPECT_NE(theirs, mine);
}

}  // namespace
}  // namespace vexo
