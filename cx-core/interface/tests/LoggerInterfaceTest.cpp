/*
 * Drives the static logging calls against the one log behind them: a test sets the log up through
 * initialize, sends lines at chosen levels, shuts the log down, then reads the file or the
 * captured standard output. Shutdown comes before the final read because lines are written from
 * another thread and may still be on their way. Where a test is about flushing while the log runs,
 * it polls the file first and shuts down afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "cxinterface/CXCxloggerInterface.h"
#include "cxlog/Log.h"
#include "support/TempDir.h"

// Each test runs in a process of its own, so each starts with the log not set up.
namespace {

// The log writes on its own thread; a line flushed at once shows up within moments.
bool eventuallyContains(const std::filesystem::path& file, const std::string& text) {
    // Five seconds is only a ceiling for a slow machine, as the loop returns once the text is
    // found. The steady clock keeps a change of the system time from cutting the wait short or
    // stretching it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // The file may not exist during the first rounds, so that is tested before it is read.
        if (std::filesystem::exists(file) &&
            cxtest::readFile(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(LoggerInterface, NoPathMeansTheConsoleAndALaterPathChangesNothing) {
    cxtest::TempDir home;
    const auto file = home / "later.txt";
    // Capturing starts before the log is set up, so that whatever the log prints from then on is
    // caught.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CXCxloggerInterface::initialize(std::nullopt, false));
    // Reports success but must change neither the target nor the level: the first call left debug
    // off, so the debug line below has to stay out although this call asks for it.
    EXPECT_TRUE(CXCxloggerInterface::initialize(file.string(), true));
    CXCxloggerInterface::info("on the console");
    CXCxloggerInterface::debug("debug stays off");
    ASSERT_TRUE(cxlog::shutdown());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[client] on the console"), std::string::npos) << out;
    EXPECT_EQ(out.find("debug stays off"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LoggerInterface, WithoutDebugModeDebugLinesAreDroppedAndWarningsWrittenAtOnce) {
    cxtest::TempDir home;
    const auto file = home / "core.txt";
    ASSERT_TRUE(CXCxloggerInterface::initialize(file.string(), false));
    CXCxloggerInterface::debug("a debug line");
    CXCxloggerInterface::warning("a warning line");
    // No shutdown yet: the warning must be on the disk while the log runs.
    EXPECT_TRUE(eventuallyContains(file, "[W][")) << cxtest::readFile(file);
    EXPECT_TRUE(eventuallyContains(file, "[client] a warning line\n"));
    ASSERT_TRUE(cxlog::shutdown());
    // Absence can only be judged after shutdown; earlier, a missing line might just not have been
    // written yet.
    EXPECT_EQ(cxtest::readFile(file).find("a debug line"), std::string::npos);
}

TEST(LoggerInterface, DebugModeWritesAndFlushesEveryLevel) {
    cxtest::TempDir home;
    const auto file = home / "core.txt";
    ASSERT_TRUE(CXCxloggerInterface::initialize(file.string(), true));
    CXCxloggerInterface::trace("t-line");
    CXCxloggerInterface::debug("d-line");
    // Both lines are looked for while the log still runs, so finding them shows the flush at the
    // two low levels.
    EXPECT_TRUE(eventuallyContains(file, "[client] t-line\n"));
    EXPECT_TRUE(eventuallyContains(file, "[client] d-line\n"));
    CXCxloggerInterface::error("e-line");
    CXCxloggerInterface::critical("c-line");
    ASSERT_TRUE(cxlog::shutdown());
    const auto text = cxtest::readFile(file);
    EXPECT_NE(text.find("[E]["), std::string::npos);
    EXPECT_NE(text.find("[client] c-line\n"), std::string::npos);
}

TEST(LoggerInterface, BracesInAMessageAreWrittenLiterally) {
    cxtest::TempDir home;
    const auto file = home / "core.txt";
    ASSERT_TRUE(CXCxloggerInterface::initialize(file.string(), false));
    CXCxloggerInterface::info("a {} b");
    // A positional field, a hex field and an unclosed brace: a format parser would substitute or
    // reject them, so finding them unchanged shows the message is treated as data.
    CXCxloggerInterface::error("{0} {:x} {");
    ASSERT_TRUE(cxlog::shutdown());
    const auto text = cxtest::readFile(file);
    EXPECT_NE(text.find("[client] a {} b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[client] {0} {:x} {\n"), std::string::npos) << text;
}

TEST(LoggerInterface, ABadPathFailsAndALaterGoodPathStillWorks) {
    cxtest::TempDir home;
    cxtest::writeFile(home / "file", "");
    const auto bad = home / "file" / "core.txt";  // below a regular file: cannot be created
    EXPECT_FALSE(CXCxloggerInterface::initialize(bad.string(), false));
    EXPECT_NO_THROW(CXCxloggerInterface::error("lost while the log is down"));
    const auto good = home / "core.txt";
    // Unlike the second call in the console test, this one must take effect, because the failed
    // attempt set nothing up.
    EXPECT_TRUE(CXCxloggerInterface::initialize(good.string(), false));
    CXCxloggerInterface::info("after the retry");
    ASSERT_TRUE(cxlog::shutdown());
    EXPECT_NE(cxtest::readFile(good).find("[client] after the retry\n"), std::string::npos);
}

}  // namespace
