#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "MountedLocker.h"
#include "VexoLogger/Logger.h"
#include "shell/app/TerminationController.h"
#include "tests/mount/ScopedMount.h"

namespace cofferix {
namespace {

using testing::MountedLocker;

struct Ending {
    int status = -1;
    bool willTerminateRan = false;
    bool mountedDuringWillTerminate = false;
};

// Runs the main loop until the controller ends it.
Ending runUntilTerminated(TerminationController& controller, const std::string& mountPoint,
                          const std::function<void()>& trigger) {
    Ending ending;
    QObject::connect(&controller, &TerminationController::terminated, [&] {
        ending.willTerminateRan = true;
        ending.mountedDuringWillTerminate = lockerfs_test::isMounted(mountPoint);
    });
    QMetaObject::invokeMethod(QCoreApplication::instance(), trigger, Qt::QueuedConnection);
    ending.status = QCoreApplication::exec();
    return ending;
}

class TerminationSignalTest : public ::testing::TestWithParam<int> {};

// The file system's own handler would end the process with 15 and leave will-terminate out.
TEST_P(TerminationSignalTest, EndsWithZeroAfterUnmountingTheLocker) {
    lockerfs_test::ScratchDir scratch;
    lockerfs_test::ScopedMount mount(scratch / "cipher", scratch / "plain",
                                     lockerfs_test::randomKey());
    TerminationController controller(
        {.inputs = [] { return TerminationInputs{.mode = AppMode::Tray}; },
         .lockers = std::make_shared<MountedLocker>(mount.path(), LockerStatus::Sync::syncing),
         .logger = &vexo::appLogger()});
    controller.start();
    const Ending ending =
        runUntilTerminated(controller, mount.path(), [] { ::kill(::getpid(), GetParam()); });
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.willTerminateRan);
    EXPECT_FALSE(ending.mountedDuringWillTerminate);
    EXPECT_FALSE(lockerfs_test::isMounted(mount.path()));
    EXPECT_TRUE(controller.isPoweringOff());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(TerminationTest, ASecondSignalWhileEndingIsHandledOnce) {
    int terminations = 0;
    TerminationController controller({.logger = &vexo::appLogger()});
    QObject::connect(&controller, &TerminationController::terminated, [&] { ++terminations; });
    controller.start();
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGINT);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(terminations, 1);
}

TEST(TerminationTest, TrayQuitWithoutAWindowUnmountsBeforeTheExit) {
    lockerfs_test::ScratchDir scratch;
    lockerfs_test::ScopedMount mount(scratch / "cipher", scratch / "plain",
                                     lockerfs_test::randomKey());
    TerminationController controller(
        {.inputs =
             [] {
                 return TerminationInputs{.mode = AppMode::Tray,
                                          .trayAppRequestsToTerminate = true};
             },
         .lockers = std::make_shared<MountedLocker>(mount.path(), LockerStatus::Sync::syncing),
         .logger = &vexo::appLogger()});
    const Ending ending = runUntilTerminated(controller, mount.path(), [&controller] {
        controller.requestTermination(TerminationOrigin::trayPopover);
    });
    EXPECT_EQ(ending.status, 0);
    EXPECT_FALSE(ending.mountedDuringWillTerminate);
    EXPECT_FALSE(lockerfs_test::isMounted(mount.path()));
}

// Quit from the menu (or its shortcut) and from the tray end the process from the window too;
// closing the window only moves the application into the tray.
struct OriginCase {
    const char* name;
    TerminationOrigin origin;
    AppMode mode;
    bool ends;
};

class QuitOriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(QuitOriginTest, EndsWithEveryLockerUnmountedOrMovesIntoTheTray) {
    lockerfs_test::ScratchDir scratch;
    lockerfs_test::ScopedMount mount(scratch / "cipher", scratch / "plain",
                                     lockerfs_test::randomKey());
    int moves = 0;
    TerminationController controller(
        {.inputs = [] { return TerminationInputs{.mode = GetParam().mode}; },
         .moveIntoTray = [&] { ++moves; },
         .lockers = std::make_shared<MountedLocker>(mount.path()),
         .logger = &vexo::appLogger()});
    if (!GetParam().ends) {
        controller.requestTermination(GetParam().origin);
        EXPECT_FALSE(controller.hasTerminated());
        EXPECT_EQ(moves, 1);
        EXPECT_TRUE(lockerfs_test::isMounted(mount.path()));
        return;
    }
    const Ending ending = runUntilTerminated(controller, mount.path(), [&controller] {
        controller.requestTermination(GetParam().origin);
    });
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.willTerminateRan);
    EXPECT_FALSE(ending.mountedDuringWillTerminate);
    EXPECT_FALSE(lockerfs_test::isMounted(mount.path()));
    EXPECT_EQ(moves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, QuitOriginTest,
    ::testing::Values(
        OriginCase{"MenuQuitFromTheWindow", TerminationOrigin::mainMenu, AppMode::Window, true},
        OriginCase{"MenuQuitFromTheTray", TerminationOrigin::mainMenu, AppMode::Tray, true},
        OriginCase{"TrayQuitFromTheWindow", TerminationOrigin::trayPopover, AppMode::Window, true},
        OriginCase{"ClosedWindow", TerminationOrigin::lastWindowClosed, AppMode::Window, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminationTest, AnsweredConfirmationDecides) {
    std::function<void(bool)> answer;
    int moves = 0;
    TerminationController controller(
        {.inputs =
             [] {
                 return TerminationInputs{.mode = AppMode::Tray,
                                          .trayAppRequestsToTerminate = true,
                                          .hasSyncingLocker = true,
                                          .signedIn = true};
             },
         .moveIntoTray = [&] { ++moves; },
         .confirm = [&](std::function<void(bool)> reply) { answer = std::move(reply); }});
    controller.requestTermination(TerminationOrigin::trayPopover);
    ASSERT_TRUE(answer);
    answer(false);
    EXPECT_FALSE(controller.hasTerminated());
    answer = nullptr;
    controller.requestTermination(TerminationOrigin::mainMenu);
    ASSERT_TRUE(answer);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&answer] { answer(true); }, Qt::QueuedConnection);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(controller.hasTerminated());
    EXPECT_EQ(moves, 0);
}

// A stub xdg-open on PATH records the mask it was started with: through Qt's way of starting it
// (the offscreen platform has no desktop services), and through a plain fork as the FUSE mount
// helper is started.
class StartedProgramTest : public ::testing::TestWithParam<bool> {};

TEST_P(StartedProgramTest, HasNoSignalBlocked) {
    QTemporaryDir bin;
    const QString record = bin.filePath("status");
    QFile stub(bin.filePath("xdg-open"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    // Python leaves the mask as it came (a shell would clear it); the record is written whole
    // under another name, then renamed, so the test never reads half a line.
    stub.write(QStringLiteral("#!/usr/bin/python3\n"
                              "import os\n"
                              "line = [l for l in open('/proc/self/status') if "
                              "l.startswith('SigBlk')][0]\n"
                              "open('%1.part', 'w').write(line)\n"
                              "os.rename('%1.part', '%1')\n")
                   .arg(record)
                   .toUtf8());
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray program = stub.fileName().toUtf8();
    if (GetParam()) {
        ASSERT_TRUE(
            QProcess::startDetached(stub.fileName(), {QStringLiteral("https://x.invalid")}));
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(program.constData(), program.constData(), "https://x.invalid",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll().trimmed(), "SigBlk:\t0000000000000000");
    // This process itself keeps them blocked.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_TRUE(sigismember(&mask, SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(Starts, StartedProgramTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "QProcess" : "Fork");
                         });

}  // namespace
}  // namespace cofferix
