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
    m_wantsDelay = true;
    if (!m_logind || m_delayAsked || m_inhibitor.isValid()) {
        return;
    }
    QDBusMessage call = managerCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Cofferix")
         << QStringLiteral("Lock lockers before sleep") << QStringLiteral("delay");
    m_delayAsked = true;
    auto* watcher = new QDBusPendingCallWatcher(m_systemBus->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                m_delayAsked = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                if (reply.isError()) {
                    m_logger.warning("logind refused the sleep delay: " +
                                     reply.error().message().toStdString());
                    return;
                }
                // Released before the answer came: the descriptor closes with the reply.
                if (m_wantsDelay) {
                    m_inhibitor = reply.value();
                }
            });
}

void DBusSessionEvents::releaseSleepDelay() {
    m_wantsDelay = false;
    m_inhibitor = QDBusUnixFileDescriptor();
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
