// The launcher's test program: Google Test inside a QCoreApplication, on a private session bus
// of its own (dbus-daemon --session), gone at the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QCoreApplication application(argc, argv);
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QByteArray address;
    while (!address.contains('\n') && daemon.waitForReadyRead(30000)) {
        address += daemon.readAllStandardOutput();
    }
    if (!address.contains('\n')) {
        std::fprintf(stderr, "no private session bus: %s\n",
                     qPrintable(daemon.readAllStandardError()));
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    const int status = RUN_ALL_TESTS();
    daemon.terminate();
    daemon.waitForFinished();
    return status;
}
