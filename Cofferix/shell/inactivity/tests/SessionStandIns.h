#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QVariant>
#include <QVariantList>

namespace inactivitytest {

// A private system bus (dbus-daemon with the test configuration, named in
// DBUS_SYSTEM_BUS_ADDRESS) and the stand-ins for logind and the screen savers; the session bus is
// the one the program runs on (dbus-run-session).
class SessionStandIns {
public:
    SessionStandIns() = default;
    SessionStandIns(const SessionStandIns&) = delete;
    SessionStandIns& operator=(const SessionStandIns&) = delete;
    ~SessionStandIns() { stop(); }

    // Empty when both run, otherwise what failed.
    QString start();
    void stop();

    // A call to the stand-ins' control object: the reply, and its answer when it has one.
    static QDBusMessage call(const QString& method, const QVariantList& arguments = {});
    static QVariant control(const QString& method, const QVariantList& arguments = {}) {
        return call(method, arguments).arguments().value(0);
    }
    static int openInhibitors() { return control(QStringLiteral("OpenInhibitors")).toInt(); }

private:
    QProcess m_daemon;
    QProcess m_standIns;
};

}  // namespace inactivitytest
