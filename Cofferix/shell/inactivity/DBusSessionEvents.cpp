#include "shell/inactivity/DBusSessionEvents.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QPointer>

#include "VexoLogger/Logger.h"

namespace cofferix {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
// A D-Bus call on the GUI thread at start-up: logind answers at once or not at all.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage managerCall(const QString& method) {
    return QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, method);
}

}  // namespace

DBusSessionEvents::DBusSessionEvents(std::optional<QDBusConnection> system,
                                     std::optional<QDBusConnection> session, vexo::Logger& logger,
                                     QObject* parent)
    : SessionEvents(parent),
      m_systemBus(std::move(system)),
      m_sessionBus(std::move(session)),
      m_logger(logger) {}

void DBusSessionEvents::startListening() {
    if (m_listening) {
        return;
    }
    m_listening = true;
    if (!m_systemBus) {
        m_systemBus = QDBusConnection::systemBus();
    }
    if (!m_sessionBus) {
        m_sessionBus = QDBusConnection::sessionBus();
    }
    m_logind = m_systemBus->isConnected() && m_systemBus->interface() &&
               m_systemBus->interface()->isServiceRegistered(kLogind).value();
    if (m_logind) {
        m_systemBus->connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"),
                             this, SLOT(prepareForSleep(bool)));
        m_systemBus->connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForShutdown"),
                             this, SLOT(prepareForShutdown(bool)));
        subscribeToSessionLock();
        // Delays asked for before the session was followed.
        if (m_sleep.wanted) {
            holdSleepDelay();
        }
        if (m_shutdown.wanted) {
            holdShutdownDelay();
        }
    } else {
        m_logger.warning(
            "No system bus or no logind: sleep is not seen and lockers stay open across it");
    }
    if (m_sessionBus->isConnected()) {
        m_sessionBus->connect(QStringLiteral("org.freedesktop.ScreenSaver"),
                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                              QStringLiteral("org.freedesktop.ScreenSaver"),
                              QStringLiteral("ActiveChanged"), this,
                              SLOT(screenSaverActiveChanged(bool)));
        m_sessionBus->connect(
            QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
            QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
            SLOT(screenSaverActiveChanged(bool)));
    }
}

DBusSessionEvents::~DBusSessionEvents() = default;

std::shared_ptr<DBusSessionEvents> DBusSessionEvents::forThisSession(vexo::Logger& logger) {
    return std::make_shared<DBusSessionEvents>(std::nullopt, std::nullopt, logger);
}

void DBusSessionEvents::subscribeToSessionLock() {
    QDBusMessage call = managerCall(QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    const QDBusReply<QDBusObjectPath> reply = m_systemBus->call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        // Not started inside a login session: there is no session lock to follow.
        m_logger.info("No login session of this process: its Lock signal is not followed");
        return;
    }
    m_systemBus->connect(kLogind, reply.value().path(), kSession, QStringLiteral("Lock"), this,
                         SLOT(sessionLocked()));
}

void DBusSessionEvents::holdSleepDelay() {
    hold(m_sleep, QStringLiteral("sleep"), QStringLiteral("Lock lockers before sleep"));
}

void DBusSessionEvents::releaseSleepDelay() {
    release(m_sleep);
}

void DBusSessionEvents::holdShutdownDelay() {
    hold(m_shutdown, QStringLiteral("shutdown"), QStringLiteral("Unmount lockers before shutdown"));
}

void DBusSessionEvents::releaseShutdownDelay() {
    release(m_shutdown);
}

void DBusSessionEvents::hold(Inhibitor& inhibitor, const QString& what, const QString& why) {
    inhibitor.wanted = true;
    if (!m_logind || inhibitor.asked || inhibitor.held.isValid()) {
        return;
    }
    QDBusMessage call = managerCall(QStringLiteral("Inhibit"));
    call << what << QStringLiteral("Cofferix") << why << QStringLiteral("delay");
    inhibitor.asked = true;
    auto* watcher = new QDBusPendingCallWatcher(m_systemBus->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &inhibitor, what](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                inhibitor.asked = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                if (reply.isError()) {
                    m_logger.warning("logind refused the " + what.toStdString() +
                                     " delay: " + reply.error().message().toStdString());
                    return;
                }
                // Released before the answer came: the descriptor closes with the reply.
                if (inhibitor.wanted) {
                    inhibitor.held = reply.value();
                }
            });
}

void DBusSessionEvents::release(Inhibitor& inhibitor) {
    inhibitor.wanted = false;
    inhibitor.held = QDBusUnixFileDescriptor();
}

void DBusSessionEvents::prepareForSleep(bool start) {
    if (start) {
        emit aboutToSleep();
    } else {
        emit woke();
    }
}

void DBusSessionEvents::prepareForShutdown(bool start) {
    if (start) {
        emit aboutToShutDown();
    }
}

void DBusSessionEvents::screenSaverActiveChanged(bool active) {
    if (active) {
        emit screenLocked();
    }
}

void DBusSessionEvents::sessionLocked() {
    emit screenLocked();
}

}  // namespace cofferix
