#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace cofferix {

// Runs the configured installer on a package: the command's arguments as they are, each "{file}"
// replaced by the package's path and each "{sha256}" by its verified SHA-256 (lower-case
// hexadecimal). No shell is involved, so nothing of the path or the command is
// ever read as shell syntax. GUI thread.
class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    // `command`: the program, then its arguments.
    explicit UpdateInstaller(QStringList command, QObject* parent = nullptr);
    ~UpdateInstaller() override;

    // The program and arguments run for `package`.
    QStringList argumentsFor(const QString& package, const QString& sha256) const;

    // Starts the installer; `done` gets true for exit status 0, else false with the reason. One
    // install at a time; `done` runs once, on the GUI thread, unless the installer is destroyed.
    void install(const QString& package, const QString& sha256,
                 std::function<void(bool, QString)> done);

private:
    const QStringList m_command;
    QProcess* m_process = nullptr;
};

}  // namespace cofferix
