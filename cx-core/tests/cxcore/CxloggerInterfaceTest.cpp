/*
 * Checks the logging front end by what ends up in the log file or on the console. A test sets the
 * logger up, writes a few records, shuts the logger down and only then reads the output. Set-up
 * and shutdown are process-wide calls, so a test that sets the logger up also shuts it down.
 */
#include <gtest/gtest.h>

#include "cxcore/CxloggerInterface.h"
#include "cxlog/Log.h"
#include "support/TempDir.h"

namespace {

using cxcore::CxloggerInterface;

TEST(CxloggerInterface, AFileRunWritesInfoAndAboveIntoClientWithTheCrashFileBesideIt) {
    cxtest::TempDir home;
    const auto file = cxlog::logFilePath(home.path(), std::chrono::system_clock::now());
    ASSERT_TRUE(CxloggerInterface::initialize(file.string(), false));
    // The crash file takes its folder from the log file, not its name.
    EXPECT_EQ(cxlog::crashFilePath(), file.parent_path() / "crash_stacktrace.log");
    CxloggerInterface::debug("hidden");
    // The braces must come through unchanged: a message is plain text here, not a format string.
    CxloggerInterface::info("shown {} as is");
    CxloggerInterface::critical("bad");
    // Written through cxlog directly, to show that the same file also takes records of categories
    // other than "client".
    cxlog::log(cxlog::Level::warning, "cloudstorage", "a library category");
    ASSERT_TRUE(cxlog::shutdown());
    const std::string text = cxtest::readFile(file);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("[I]"), std::string::npos);
    EXPECT_NE(text.find("[client] shown {} as is\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[C]"), std::string::npos);
    EXPECT_NE(text.find("[cloudstorage] a library category\n"), std::string::npos);
    EXPECT_EQ(text.find("ATTENTION!"), std::string::npos);
}

TEST(CxloggerInterface, DebugModeWritesEveryLevel) {
    cxtest::TempDir home;
    const auto file = home.path() / "core.txt";
    ASSERT_TRUE(CxloggerInterface::initialize(file.string(), true));
    CxloggerInterface::trace("t-line");
    CxloggerInterface::debug("d-line");
    ASSERT_TRUE(cxlog::shutdown());
    const std::string text = cxtest::readFile(file);
    EXPECT_NE(text.find("[T]["), std::string::npos);
    EXPECT_NE(text.find("[client] t-line"), std::string::npos);
    EXPECT_NE(text.find("[client] d-line"), std::string::npos);
}

TEST(CxloggerInterface, OnlyTheFirstSetUpCounts) {
    cxtest::TempDir home;
    ASSERT_TRUE(CxloggerInterface::initialize((home.path() / "a.txt").string(), false));
    // The second call also returns true although its file and debug flag are ignored, so the
    // result does not tell whether this call's settings apply.
    EXPECT_TRUE(CxloggerInterface::initialize((home.path() / "b.txt").string(), true));
    ASSERT_TRUE(cxlog::shutdown());
    EXPECT_TRUE(std::filesystem::exists(home.path() / "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "b.txt"));
}

TEST(CxloggerInterface, WithoutAFileTheConsoleGetsTheRecords) {
    // Capturing starts before the set-up, so console output from the logger's first moment on is
    // caught.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(CxloggerInterface::initialize(std::nullopt, false));
    // With no log file there is no folder to put a crash file in.
    EXPECT_FALSE(cxlog::crashFilePath().has_value());
    CxloggerInterface::warning("to the console");
    CxloggerInterface::debug("not shown");
    ASSERT_TRUE(cxlog::shutdown());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[client] to the console"), std::string::npos) << out;
    EXPECT_EQ(out.find("not shown"), std::string::npos);
}

TEST(CxloggerInterface, MessagesBeforeSetUpAreLostSilently) {
    EXPECT_NO_THROW(CxloggerInterface::error("early"));
}

}  // namespace
