/*
 * Checks process-wide setup, termination by signal and the idle monitor's schedule without
 * mounting anything. Tests that alter descriptors, limits or signal handling run their body in a
 * forked child and report through its exit status, where 0 means success and other numbers tell
 * which step failed. The idle tests run in the test process with callbacks in place of a real
 * volume, mostly calling check() directly so that no time has to pass.
 */
#include "internal/process/IdleMonitor.h"
#include "internal/process/ProcessSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process = cryptfs::process;
using namespace std::chrono_literals;

namespace {

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename F>
int inChild(F body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // A body that returns counts as success. _exit then ends the child without running the
        // exit handlers inherited from the test program.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessSetup, ClosedStandardDescriptorIsReopenedOnDevNull)
{
    int rc = inChild([] {
        ::close(1);
        process::ensurefds012();
        if (::fcntl(1, F_GETFD) < 0)
            ::_exit(1);
        // open gives out the lowest free number, so 3 or more shows that 0, 1 and 2 are all taken.
        int fd = ::open("/dev/null", O_RDONLY);
        ::_exit(fd >= 3 ? 0 : 2);
    });
    EXPECT_EQ(rc, 0);
}

struct LimitCase {
    rlim_t soft;
    rlim_t hard;
    rlim_t expectedSoft;
};

class OpenFileLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(OpenFileLimit, SoftLimitBecomesAtLeast4096)
{
    const LimitCase c = GetParam();
    // Done in a child because a process without privileges cannot raise its hard limit again after
    // lowering it.
    int rc = inChild([c] {
        rlimit lim{c.soft, c.hard};
        if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            ::_exit(3);
        process::setOpenFileLimit();
        ::getrlimit(RLIMIT_NOFILE, &lim);
        ::_exit(lim.rlim_cur == c.expectedSoft && lim.rlim_max == c.hard ? 0 : 1);
    });
    EXPECT_EQ(rc, 0);
}

// 256 rises to 4096, and 10240 is already enough and stays. With a hard limit of 1024 the target
// is out of reach, so 256 must remain.
INSTANTIATE_TEST_SUITE_P(Cases, OpenFileLimit,
                         testing::Values(LimitCase{256, 20000, 4096},
                                         LimitCase{10240, 20000, 10240},
                                         LimitCase{256, 1024, 256}));  // raise refused, logged

TEST(ProcessSetup, TerminationUnmountsEveryLiveMountAndExitsWith15)
{
    int rc = inChild([] {
        int fds[2];
        if (::pipe(fds) != 0)
            ::_exit(3);
        // The signal ends the process that receives it, so a second fork takes it while this child
        // stays to collect the status and the pipe's content.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::close(fds[0]);
            // Each callback stands for an unmount and leaves its letter in the pipe.
            for (char c : {'a', 'b'})
                process::LiveMounts::add(std::string("/mnt/") + c, [fd = fds[1], c] {
                    [[maybe_unused]] auto n = ::write(fd, &c, 1);
                });
            uint64_t gone = process::LiveMounts::add("/mnt/gone", [fd = fds[1]] {
                [[maybe_unused]] auto n = ::write(fd, "x", 1);
            });
            // Removed before the signal, so its "x" must not turn up in the pipe.
            process::LiveMounts::remove(gone);
            ::kill(::getpid(), SIGTERM);
            // Keeps the process alive until the handling of the signal ends it.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        int status = 0;
        ::waitpid(grandchild, &status, 0);
        std::string seen;
        char c;
        // The loop ends when no write end is open any more: this child closed its own and the
        // grandchild has exited.
        while (::read(fds[0], &c, 1) == 1)
            seen += c;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 15)
            ::_exit(1);
        ::_exit(seen == "ab" ? 0 : 2);
    });
    EXPECT_EQ(rc, 0);
}

struct ScheduleCase {
    std::chrono::nanoseconds idle;
    std::chrono::nanoseconds interval;
    int64_t checks;
};

class IdleSchedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(IdleSchedule, IntervalIsAQuarterCappedAtTwoMinutes)
{
    std::atomic<uint32_t> accessed{0};
    process::IdleMonitor m(GetParam().idle, accessed, [] { return size_t{0}; }, [] {}, "/m");
    EXPECT_EQ(m.interval(), GetParam().interval);
    EXPECT_EQ(m.idleChecks(), GetParam().checks);
}

// A quarter of 10 minutes is 2.5, capped at 2, and 10 / 2 gives 5 checks. One minute gives 15 s
// and 4 checks. Nine minutes is capped as well, and 9 / 2 = 4.5 is rounded up to 5.
INSTANTIATE_TEST_SUITE_P(Cases, IdleSchedule,
                         testing::Values(ScheduleCase{10min, 2min, 5}, ScheduleCase{1min, 15s, 4},
                                         ScheduleCase{9min, 2min, 5}));

TEST(IdleMonitor, UnmountsAfterEnoughIdleChecksAndAccessOrOpenFilesReset)
{
    std::atomic<uint32_t> accessed{0};
    size_t open = 0;
    int unmounts = 0;
    // One minute means 4 idle checks in a row. Two pass before the access, which resets the count;
    // after the open file is gone, three more return false and the fourth unmounts.
    process::IdleMonitor m(1min, accessed, [&] { return open; }, [&] { ++unmounts; }, "/m");
    EXPECT_FALSE(m.check());
    EXPECT_FALSE(m.check());
    accessed = 1;  // access starts the count again
    EXPECT_FALSE(m.check());
    // check() clears the flag itself, so one access holds off the unmount only once.
    EXPECT_EQ(accessed.load(), 0u);
    open = 1;  // an open file anywhere keeps the volume
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(m.check());
    open = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m.check());
    EXPECT_TRUE(m.check());
    EXPECT_EQ(unmounts, 1);
}

TEST(IdleMonitor, StopsWithItsMount)
{
    std::atomic<uint32_t> accessed{0};
    std::atomic<int> checks{0};
    {
        process::IdleMonitor m(1h, accessed, [&] { ++checks; return size_t{0}; }, [] {}, "/m");
        m.start();
        // Waits for the first check, so the monitor's thread is known to be running when the scope
        // ends.
        while (checks.load() == 0)
            std::this_thread::yield();
    }  // would hang for 15 minutes if the thread did not stop
    // Still one: being stopped must not make the thread run another check.
    EXPECT_EQ(checks.load(), 1);
}

}  // namespace
