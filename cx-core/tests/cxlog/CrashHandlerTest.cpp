/*
 * Runs crashing code in forked children and lets the parent judge the result from the wait status
 * and the files left behind. Each crash test sets up logging inside the child, so the handlers and
 * log state of the test process stay untouched. The child then faults, raises a signal or fails an
 * assertion, and the parent reads the captured standard error, the log and crash_stacktrace.log.
 * The last two tests need no child: they look at the default signal list and at the dispositions
 * before, during and after a handler's life.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <regex>

#include "cxlog/Assert.h"
#include "cxlog/CrashHandler.h"
#include "cxlog/Log.h"
#include "support/TempDir.h"

namespace {

// Runs body in a forked child whose standard error goes to a file; returns the wait status.
template <typename Body>
int inChild(const std::filesystem::path& stderrFile, Body body) {
    const pid_t pid = fork();
    // The child must never return into the test runner. _exit also skips the destructors and exit
    // handlers copied from the parent, so the child cannot clean up files that the parent still
    // has to read.
    if (pid == 0) {
        const int fd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Kept out of line so that the fault happens in a frame of its own. The volatile address stops the
// compiler from reasoning about a constant pointer, and its value 16 is the 0x10 expected in the
// crash text.
[[gnu::noinline]] void crashHere() {
    // A real fault at a non-null address, so the trace starts at the faulting instruction.
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// The day of the month may be padded with a space, so both " 2" and "28" match.
const std::regex kTimeLine(
    R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4} UTC\n)");

TEST(CrashHandler, ASegfaultingChildLeavesItsTraceAndDiesByTheSignal) {
    cxtest::TempDir dir;
    const auto logFile = dir.path() / "core.txt";
    const auto errFile = dir.path() / "stderr.txt";
    const int status = inChild(errFile, [&] {
        if (!cxlog::initialize(false, logFile, {"sync"}, cxlog::Level::info, cxlog::Level::info,
                               cxlog::LoggingPolicy::asynchronous)) {
            // A failed set-up ends as a normal exit, which WIFSIGNALED rejects. The message then
            // shows status 768, because Linux keeps the exit code 3 in the second byte (3 * 256).
            _exit(3);
        }
        crashHere();
    });
    // Writing the trace must not swallow the signal: the process still has to die by it, so that
    // whoever waits for it sees the true cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string crash = cxtest::readFile(dir.path() / "crash_stacktrace.log");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(crash, m, kTimeLine)) << crash.substr(0, 200);
    EXPECT_NE(crash.find("SIGSEGV (11), address 0x0000000000000010"), std::string::npos)
        << crash.substr(0, 300);
    EXPECT_NE(crash.find("\n#0 0x"), std::string::npos);
    EXPECT_NE(crash.find("Memory map:\n"), std::string::npos);

    const std::string err = cxtest::readFile(errFile);
    EXPECT_NE(err.find("SIGSEGV (11)"), std::string::npos) << err;
    EXPECT_NE(err.find("\n#0 0x"), std::string::npos);
}

TEST(CrashHandler, WithoutALogFileTheTraceGoesToStandardErrorOnly) {
    cxtest::TempDir dir;
    const auto errFile = dir.path() / "stderr.txt";
    const int status = inChild(errFile, [&] {
        // The working directory moves into the temporary folder first, so a crash file written
        // under a relative name would land where the last check looks for it.
        if (chdir(dir.path().c_str()) != 0 ||
            !cxlog::initialize(false, std::nullopt, {}, cxlog::Level::info, cxlog::Level::info,
                               cxlog::LoggingPolicy::asynchronous)) {
            _exit(3);
        }
        raise(SIGFPE);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGFPE);
    EXPECT_NE(cxtest::readFile(errFile).find("SIGFPE (8)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "crash_stacktrace.log"));
}

TEST(CrashHandler, AnAbortingAssertionLogsItsLineThenReportsSigabrt) {
    cxtest::TempDir dir;
    const auto logFile = dir.path() / "core.txt";
    const int status = inChild(dir.path() / "stderr.txt", [&] {
        if (!cxlog::initialize(false, logFile, {}, cxlog::Level::info, cxlog::Level::warning,
                               cxlog::LoggingPolicy::asynchronous)) {
            _exit(3);
        }
        // The policy is asynchronous, so this also checks that the assertion line reaches the log
        // file before the abort ends the process.
        cxlog::internal::vexoAssertAbort("ready", "unit.cpp", 42);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(
        cxtest::readFile(logFile).find("[assert] false expression 'ready' (unit.cpp @ line 42)"),
        std::string::npos);
    const std::string crash = cxtest::readFile(dir.path() / "crash_stacktrace.log");
    EXPECT_NE(crash.find("SIGABRT (6)"), std::string::npos);
    EXPECT_NE(crash.find("\n#0 0x"), std::string::npos);
}

TEST(CrashHandler, TheDefaultListHasTheFatalSignalsOfLinux) {
    // SIGIOT is another name for SIGABRT on Linux, so the value 6 stands in the list twice. The
    // comparison covers order and duplicates too.
    const std::vector<int> expected{SIGABRT, SIGBUS, SIGFPE,  SIGILL,  SIGIOT, SIGQUIT,
                                    SIGSEGV, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
    EXPECT_EQ(cxlog::CrashHandler::defaultSignals(), expected);
}

TEST(CrashHandler, ReleasingItRestoresThePreviousDispositions) {
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    {
        const cxlog::CrashHandler handler;
        EXPECT_TRUE(handler.loaded());
        struct sigaction during {};
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_EQ(during.sa_sigaction, &cxlog::CrashHandler::sig_handler);
        struct sigaction abort {};
        sigaction(SIGABRT, nullptr, &abort);
        // SA_RESETHAND puts the default action back on entry to the handler, so a second SIGABRT
        // kills the process instead of re-entering. SA_ONSTACK runs the handler on the alternate
        // stack if one is set, which matters when the normal stack is exhausted.
        EXPECT_TRUE(abort.sa_flags & SA_RESETHAND);
        EXPECT_TRUE(abort.sa_flags & SA_ONSTACK);
    }
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    // On Linux sa_handler and sa_sigaction share storage, so this comparison holds for either kind
    // of earlier handler.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    struct sigaction abortAfter {};
    sigaction(SIGABRT, nullptr, &abortAfter);
    // SIGABRT is listed twice by default, so saving its old disposition a second time could record
    // the handler itself as the previous one. This check would then find it still installed.
    EXPECT_NE(abortAfter.sa_sigaction, &cxlog::CrashHandler::sig_handler);
}

}  // namespace
