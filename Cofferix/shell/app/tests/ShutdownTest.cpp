#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "MountedLocker.h"
#include "SessionStandIns.h"
#include "VexoLogger/Logger.h"
#include "shell/app/TerminationController.h"
#include "shell/inactivity/DBusSessionEvents.h"
#include "tests/mount/ScopedMount.h"

namespace cofferix {
namespace {

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString failure = m_standIns.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    static int openInhibitors() { return inactivitytest::SessionStandIns::openInhibitors(); }

private:
    inactivitytest::SessionStandIns m_standIns;
};

TEST_F(ShutdownTest, PrepareForShutdownEndsLikeAPowerOffAndTheDelayOutlastsWillTerminate) {
    lockerfs_test::ScratchDir scratch;
    lockerfs_test::ScopedMount mount(scratch / "cipher", scratch / "plain",
                                     lockerfs_test::randomKey());
    auto events = DBusSessionEvents::forThisSession(vexo::appLogger());
    TerminationController controller(
        {.lockers = std::make_shared<testing::MountedLocker>(mount.path()),
         .session = events,
         .logger = &vexo::appLogger()});
    // As at launch: the delay is asked for before the session is followed.
    controller.start();
    events->startListening();
    // The signal may only be sent once the delay is held, or there would be nothing to outlast the
    // unmounting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openInhibitors() == 1; }, 20000));

    // Both start values fail the checks below, so a terminated signal that never comes is noticed.
    int heldDuringWillTerminate = -1;
    bool mountedDuringWillTerminate = true;
    QObject::connect(&controller, &TerminationController::terminated, [&] {
        heldDuringWillTerminate = openInhibitors();
        mountedDuringWillTerminate = lockerfs_test::isMounted(mount.path());
    });
    inactivitytest::SessionStandIns::control(QStringLiteral("EmitPrepareForShutdown"), {true});
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(controller.isPoweringOff());
    EXPECT_FALSE(mountedDuringWillTerminate);
    // The order under test: unmounted first, the delay still held at terminated, released by the
    // end.
    EXPECT_EQ(heldDuringWillTerminate, 1);
    EXPECT_EQ(openInhibitors(), 0);
    EXPECT_FALSE(lockerfs_test::isMounted(mount.path()));
}

}  // namespace
}  // namespace cofferix
