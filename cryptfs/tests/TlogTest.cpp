/*
 * Points loggers at a pipe and compares the exact bytes that come out, so that the place of
 * prefix, postfix, blanks and newline is fixed. A test logs first and calls Drain once at the end,
 * because draining closes the write end the logger uses. The warning that ends the process is
 * checked in a death test, quoting by a plain comparison.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "TestUtil.h"
#include "internal/tlog/Log.h"

namespace cryptfs::tlog {
namespace {

// A logger writing into a pipe; Drain returns what was written.
class PipeLogger : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(m_fds), 0); }
    void TearDown() override {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    std::string Drain() {
        // read returns 0 only when no write end is left open; without this close the loop below
        // would block on the empty pipe.
        close(m_fds[1]);
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = read(m_fds[0], buf, sizeof buf)) > 0) {
            out.append(buf, static_cast<size_t>(n));
        }
        m_fds[1] = dup(m_fds[0]);  // keeps TearDown simple
        return out;
    }
    int m_fds[2] = {-1, -1};
};

TEST_F(PipeLogger, FormatEndingInNewlineWritesOneLine) {
    toggledLogger log(true, m_fds[1], "<", ">");
    log.Printf("cipherSize {} == header size: interrupted write?\n", 18);
    // The newline of the format ends up behind the postfix and is not doubled.
    EXPECT_EQ(Drain(), "<cipherSize 18 == header size: interrupted write?>\n");
}

TEST_F(PipeLogger, DisabledLoggerWritesNothing) {
    toggledLogger log(false, m_fds[1], "", "");
    log.Printf("secret {}", 1);
    log.Println("x");
    EXPECT_EQ(Drain(), "");
}

TEST_F(PipeLogger, ValuesAreNeverFormats) {
    toggledLogger log(true, m_fds[1], "", "");
    log.Printf("open {}", "100%d.txt {}");
    EXPECT_EQ(Drain(), "open 100%d.txt {}\n");
}

TEST_F(PipeLogger, PrintlnPutsBlanksOnlyBetweenNonTexts) {
    toggledLogger log(true, m_fds[1], "", "");
    log.Println("a", 1, 2, "b", 3);
    // Only 1 and 2 are neighbours without a string on either side, so only they get a blank.
    EXPECT_EQ(Drain(), "a1 2b3\n");
}

TEST_F(PipeLogger, WarningWithoutTerminalHasNoColourCodes) {
    if (isatty(STDERR_FILENO)) {
        GTEST_SKIP() << "standard error is a terminal";
    }
    EXPECT_EQ(ColorYellow, "");
    EXPECT_EQ(ColorReset, "");
    warnLog.SetOutput(m_fds[1]);
    warnLog.Printf("DecryptName: empty input");
    // warnLog is shared by the whole process, so it has to let go of the pipe before Drain closes
    // the write end.
    warnLog.SetOutput(STDERR_FILENO);
    EXPECT_EQ(Drain(), "DecryptName: empty input\n");
}

TEST(TlogDeath, WpanicStopsTheProcess) {
    testutil::UseThreadsafeDeathTests();
    EXPECT_DEATH(
        {
            toggledLogger log(true, STDERR_FILENO, "", "");
            log.Wpanic = true;
            log.Printf("boom {}", 7);
        },
        "-wpanic turns this warning into a panic: boom 7");
}

TEST(Tlog, QuoteEscapes) {
    EXPECT_EQ(Quote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
}

}  // namespace
}  // namespace cryptfs::tlog
