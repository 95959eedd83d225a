#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <chrono>

namespace vexo {
class Logger;
}

namespace cofferix {

// One Cofferix per desktop session: the first start owns the session-bus name
// "com.cofferix.Cofferix" and serves com.cofferix.Cofferix.Application at /com/cofferix/Cofferix;
// a later start hands its URLs to it and ends. Calls arrive as signals on the GUI thread; a call
// with other argument types gets an error reply from the bus layer and changes nothing, and one
// with more or longer URLs than an open request may hold (OpenRequestRouting.h) is logged once
// and dropped.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.cofferix.Cofferix.Application")
public:
    enum class Outcome {
        first,       // this process owns the name and serves the calls
        handedOver,  // another owns it and has the URLs (or the activation): end with 0
        alone        // no session bus: run without a single instance
    };

    static const QString serviceName;
    static const QString objectPath;
    static const QString interfaceName;

    SingleInstance(QDBusConnection bus, vexo::Logger& logger, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or hands `urls` to its owner: OpenUrls with them, Activate() with none.
    Outcome claim(const QList<QUrl>& urls);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate();
    Q_SCRIPTABLE void OpenUrls(const QStringList& urls);

signals:
    void activationRequested();
    void openRequested(const QList<QUrl>& urls);

private:
    QDBusConnection m_bus;
    vexo::Logger& m_logger;
    bool m_registered = false;
};

// Waits until process `pid` has ended, at most `limit`; true when it has (or never ran).
bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds limit);

}  // namespace cofferix
