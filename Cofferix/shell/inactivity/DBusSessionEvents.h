#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <memory>
#include <optional>

#include "shell/inactivity/SessionEvents.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The session's events over D-Bus. On the system bus, logind (org.freedesktop.login1):
// PrepareForSleep(b) (true: about to sleep, false: woke), PrepareForShutdown(true), the Lock
// signal of this process's session, and a "delay" inhibitor of sleep. On the session bus,
// ActiveChanged(true) of org.freedesktop.ScreenSaver and of org.gnome.ScreenSaver. Every signal is
// subscribed with the service's well-known name, so one sent by a connection that does not own
// the name is never delivered, nor one whose arguments are not a single Boolean. Without a system
// bus or logind, sleep is not seen (logged once). GUI thread.
class DBusSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    // Over the given buses; none: this desktop session's, first reached in startListening().
    DBusSessionEvents(std::optional<QDBusConnection> system, std::optional<QDBusConnection> session,
                      vexo::Logger& logger, QObject* parent = nullptr);
    ~DBusSessionEvents() override;

    // Subscribes to the signals; without a system bus or logind logs that sleep is not seen.
    void startListening() override;
    // Over the buses of this desktop session.
    static std::shared_ptr<DBusSessionEvents> forThisSession(vexo::Logger& logger);

    // Asks logind for the inhibitor without waiting; it is held once the answer arrives. Asked
    // for before startListening(), it is asked for there.
    void holdSleepDelay() override;
    // Closes the inhibitor's descriptor, which lets the system go on to sleep.
    void releaseSleepDelay() override;
    bool holdsSleepDelay() const override { return m_sleep.held.isValid(); }
    void holdShutdownDelay() override;
    void releaseShutdownDelay() override;

private Q_SLOTS:
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);
    void screenSaverActiveChanged(bool active);
    void sessionLocked();

private:
    // One logind "delay" inhibitor of `what`.
    struct Inhibitor {
        bool wanted = false;
        bool asked = false;
        QDBusUnixFileDescriptor held;
    };

    void subscribeToSessionLock();
    void hold(Inhibitor& inhibitor, const QString& what, const QString& why);
    static void release(Inhibitor& inhibitor);

    std::optional<QDBusConnection> m_systemBus;
    std::optional<QDBusConnection> m_sessionBus;
    vexo::Logger& m_logger;
    bool m_logind = false;
    bool m_listening = false;
    Inhibitor m_sleep;
    Inhibitor m_shutdown;
};

}  // namespace cofferix
