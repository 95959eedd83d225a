#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>

#include "InactivityHarness.h"
#include "SessionStandIns.h"
#include "VexoLogger/Logger.h"
#include "api/testing/RecordingDoubles.h"
#include "shell/inactivity/DBusSessionEvents.h"
#include "shell/inactivity/OSSystemService.h"

namespace inactivitytest {
namespace {

using dispatch::testing::runMainUntil;

// The logind and screen-saver stand-ins on a private system bus and the program's session bus.
class SessionBuses : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        const QString failure = m_standIns.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        events = cofferix::DBusSessionEvents::forThisSession(vexo::appLogger());
        events->startListening();
        // These connections have no context object and capture the fixture, so they last until
        // events is destroyed.
        QObject::connect(events.get(), &cofferix::SessionEvents::woke, [this] { ++wakes; });
        QObject::connect(events.get(), &cofferix::SessionEvents::screenLocked,
                         [this] { ++screenLocks; });
        QObject::connect(events.get(), &cofferix::SessionEvents::aboutToShutDown,
                         [this] { ++shutdowns; });
    }
    // The listener goes before the buses it listens on. Both steps also work after a SetUp that
    // stopped early: events is then null, and stop() passes over processes that never ran.
    void TearDown() override {
        events.reset();
        m_standIns.stop();
    }

    QVariant control(const QString& method, const QVariantList& arguments = {}) {
        const QDBusMessage reply = SessionStandIns::call(method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString();
        // An error reply or one without arguments gives an invalid QVariant, which toInt() reads
        // as 0. The EXPECT above keeps a failed call from passing as a count of zero inhibitors.
        return reply.arguments().value(0);
    }
    int openInhibitors() { return control(QStringLiteral("OpenInhibitors")).toInt(); }

    Harness harness;
    std::shared_ptr<cofferix::DBusSessionEvents> events;
    int wakes = 0;
    int screenLocks = 0;
    int shutdowns = 0;

private:
    SessionStandIns m_standIns;
};

TEST_F(SessionBuses, SleepLocksAndTheInhibitorClosesOnlyOnceTheLockFinished) {
    auto service = harness.makeService(events);
    service->startAutolockTimer();
    ASSERT_TRUE(runMainUntil([&] { return events->holdsSleepDelay(); }));
    EXPECT_EQ(openInhibitors(), 1);

    control(QStringLiteral("EmitPrepareForSleep"), {true});
    ASSERT_TRUE(runMainUntil([&] { return harness.locker.locks == 1; }));
    // The recording locker has counted the lock but still keeps its completion, so the inhibitor
    // has to be open here. finishLocks() runs the completion, and only that may close it.
    EXPECT_EQ(openInhibitors(), 1);
    harness.locker.finishLocks();
    EXPECT_EQ(openInhibitors(), 0);
}

TEST_F(SessionBuses, WakeRestartsTheCountdownAndTakesANewInhibitor) {
    harness.settings->set(cofferix::defaultsKeys::shouldUseAutolockTime, true);
    harness.settings->set(cofferix::defaultsKeys::autolockTime, 60.0);
    auto service = harness.makeService(events);
    service->startAutolockTimer();
    // With a 60 second timeout, the wake comes at 50. At 100 only 50 seconds have passed since
    // then, so nothing locks; at 115 it is 65 and the lock comes. Without the restart the lock
    // would have come at 60. Waiting for wakes first makes sure that the countdown restarts at 50
    // and not after the next advance.
    harness.advance(50);
    control(QStringLiteral("EmitPrepareForSleep"), {false});
    ASSERT_TRUE(runMainUntil([&] { return wakes == 1; }));
    harness.advance(50);
    EXPECT_EQ(harness.locker.locks, 0);
    harness.advance(15);
    EXPECT_EQ(harness.locker.locks, 1);
    ASSERT_TRUE(runMainUntil([&] { return events->holdsSleepDelay(); }));
    EXPECT_EQ(control(QStringLiteral("InhibitCalls")).toInt(), 1);
}

TEST_F(SessionBuses, SleepFromAConnectionWithoutTheNameOrWithTextIsIgnored) {
    auto service = harness.makeService(events);
    control(QStringLiteral("EmitPrepareForSleepFromImpostor"), {true});
    // The right signal with a string argument instead of a boolean: the text "true" must not pass
    // for true.
    control(QStringLiteral("EmitPrepareForSleepWithText"), {QStringLiteral("true")});
    // The owner's own signal after them: once it is seen, the others were passed over.
    control(QStringLiteral("EmitPrepareForShutdown"), {true});
    ASSERT_TRUE(runMainUntil([&] { return shutdowns == 1; }));
    // The same for a wake, with the session lock as the later signal that shows the false one was
    // passed over.
    control(QStringLiteral("EmitPrepareForSleepFromImpostor"), {false});
    control(QStringLiteral("EmitSessionLock"));
    ASSERT_TRUE(runMainUntil([&] { return screenLocks == 1; }));
    // No OSSystemService is made in this test, so the session lock raises screenLocks but asks the
    // locker for nothing. A count above 0 would mean that one of the ignored sleep signals got
    // through.
    EXPECT_EQ(harness.locker.locks, 0);
    EXPECT_EQ(wakes, 0);
}

TEST_F(SessionBuses, BothScreenSaversAndTheSessionLockLock) {
    cofferix::OSSystemService service(events, [] { return true; });
    service.setAppLockingDelegate(&harness.locker);
    service.startObserving();
    // A screen saver that reports false has just ended and must not lock. Four signals go out in
    // this test and three locks are expected, one for each of the others.
    control(QStringLiteral("EmitActiveChanged"),
            {QStringLiteral("/org/freedesktop/ScreenSaver"),
             QStringLiteral("org.freedesktop.ScreenSaver"), false});
    control(QStringLiteral("EmitActiveChanged"),
            {QStringLiteral("/org/freedesktop/ScreenSaver"),
             QStringLiteral("org.freedesktop.ScreenSaver"), true});
    // Each wait ends before the next signal is sent, so every source is seen to add its own lock.
    // The locker's completions are never run here, and later locks must come all the same.
    ASSERT_TRUE(runMainUntil([&] { return harness.locker.locks == 1; }));
    control(QStringLiteral("EmitActiveChanged"), {QStringLiteral("/org/gnome/ScreenSaver"),
                                                  QStringLiteral("org.gnome.ScreenSaver"), true});
    ASSERT_TRUE(runMainUntil([&] { return harness.locker.locks == 2; }));
    control(QStringLiteral("EmitSessionLock"));
    ASSERT_TRUE(runMainUntil([&] { return harness.locker.locks == 3; }));
    EXPECT_EQ(screenLocks, 3);
}

}  // namespace
}  // namespace inactivitytest

namespace inactivitytest {
namespace {

TEST(SessionEventsWithoutBuses, SleepIsNotSeenAndThatIsLoggedOnce) {
    apitest::LogCapture log;
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/bus");
    // The two connections need different names, because Qt hands back the existing connection when
    // a name is used again.
    cofferix::DBusSessionEvents events(QDBusConnection::connectToBus(nowhere, QStringLiteral("a")),
                                       QDBusConnection::connectToBus(nowhere, QStringLiteral("b")),
                                       log.logger());
    events.startListening();
    // The second call is there for the count below: a message logged at each call would give 2.
    events.startListening();
    events.holdSleepDelay();
    EXPECT_FALSE(events.holdsSleepDelay());
    EXPECT_EQ(log.count("No system bus or no logind: sleep is not seen"), 1u);
}

}  // namespace
}  // namespace inactivitytest
