#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

// The login launcher: starts Cofferix once unless it already runs, and ends when Cofferix tells it
// to. Its own namespace: it never meets the application's delegate.
namespace vexolauncher {

// The names the application uses on the session bus (it runs while it owns the first).
inline const QString kApplicationId = QStringLiteral("com.cofferix.Cofferix");
inline const QString kLauncherName = kApplicationId + QStringLiteral(".launcher");
inline const QString kObjectPath = QStringLiteral("/com/cofferix/Cofferix");
inline const QString kLauncherInterface = QStringLiteral("com.cofferix.Cofferix.Launcher");
inline const QString kKillLauncher = QStringLiteral("killLauncher");
// The application's program, installed beside the launcher.
inline const QString kExecutable = QStringLiteral("Cofferix");

// Everything runs on the main thread: the launch step and the signal's delivery.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Starts a program detached; false when it could not.
    using Launch = std::function<bool(const QString& program)>;

    // `applicationFolder`: where the program Cofferix lies.
    AppDelegate(QDBusConnection bus, QString applicationFolder, Launch launch = &startDetached,
                QObject* parent = nullptr);

    // Once, from the main loop: ends at once when Cofferix runs (or another launcher waits);
    // otherwise owns the launcher's name, listens for killLauncher, starts Cofferix and waits.
    void applicationDidFinishLaunching();
    bool hasTerminated() const { return m_terminated; }

    static bool startDetached(const QString& program);

public Q_SLOTS:
    // Ends the main loop with status 0.
    void terminate();

private Q_SLOTS:
    void killLauncher(const QString& object);

private:
    QString applicationProgram() const;

    QDBusConnection m_bus;
    QString m_applicationFolder;
    Launch m_launch;
    bool m_terminated = false;
};

}  // namespace vexolauncher
