/*
 * Runs two child processes, a dbus-daemon and a Python script that plays the services on it, and
 * sends the script control calls over the system bus. start() must succeed before call() is used,
 * since it sets the address that the system bus connection takes.
 */
#include "SessionStandIns.h"

#include <QDBusConnection>

namespace inactivitytest {

QString SessionStandIns::start() {
    // Without forking, the daemon stays the process that QProcess holds, so stop() can kill it.
    // Its address comes as a line on standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" SYSTEM_BUS_CONFIG), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForReadyRead(10000)) {
        return QStringLiteral("no system bus");
    }
    const QByteArray address = m_daemon.readLine().trimmed();
    if (address.isEmpty()) {
        return QStringLiteral("the system bus gave no address");
    }
    // Must be set before the first use of QDBusConnection::systemBus() in the process: Qt opens
    // that connection once and then shares it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    m_standIns.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_standIns.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(SESSION_STAND_INS), QString::fromUtf8(address)});
    if (!m_standIns.waitForReadyRead(20000) || m_standIns.readLine().trimmed() != "ready") {
        return QStringLiteral("the stand-ins did not start");
    }
    return {};
}

// The script goes first, while its bus is still there: its input is closed, and it is killed if it
// has not ended after 5 seconds. The state checks let the destructor call this again after an
// explicit stop.
void SessionStandIns::stop() {
    if (m_standIns.state() != QProcess::NotRunning) {
        m_standIns.closeWriteChannel();
        if (!m_standIns.waitForFinished(5000)) {
            m_standIns.kill();
            m_standIns.waitForFinished();
        }
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QDBusMessage SessionStandIns::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/control"),
        QStringLiteral("com.cofferix.TestControl"), method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message, QDBus::Block, 10000);
}

}  // namespace inactivitytest
