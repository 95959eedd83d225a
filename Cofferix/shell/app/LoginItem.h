#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

// Launch at login: the XDG autostart entry "com.cofferix.Cofferix.launcher.desktop", written
// (atomically) or removed to follow the user's choice, kept under "shouldLaunchAppOnMacStart".
// GUI thread.
class LoginItem {
public:
    // `autostartFolder`: $XDG_CONFIG_HOME/autostart; `program`: what the entry starts.
    LoginItem(std::shared_ptr<PersistentStorage> settings, QString autostartFolder, QString program,
              vexo::Logger& logger);

    // This session's autostart folder, starting the launcher beside this program.
    static LoginItem forThisSession(std::shared_ptr<PersistentStorage> settings,
                                    vexo::Logger& logger);
    // What the entry starts: the program VexoLauncher in `programFolder` when it is there,
    // `program` itself otherwise.
    static QString programAtLogin(const QString& programFolder, const QString& program);

    // Applies the stored choice again; never stored counts as on.
    void apply();
    // Writes or removes the entry, then stores the choice; a failed write is logged.
    void setLaunchAtLogin(bool enabled);

    QString entryPath() const;

private:
    void writeEntry(bool enabled);

    std::shared_ptr<PersistentStorage> m_settings;
    QString m_autostartFolder;
    QString m_program;
    vexo::Logger& m_logger;
};

// Tells a running launcher to quit: when "com.cofferix.Cofferix.launcher" has an owner on `bus`,
// the signal killLauncher("com.cofferix.Cofferix") of com.cofferix.Cofferix.Launcher.
void killLauncherIfRunning(QDBusConnection bus);

}  // namespace cofferix
