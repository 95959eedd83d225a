#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The helper as built, beside the program.
inline const QString kHelper = QStringLiteral(CONVERT_PROGRAM);

// A home folder and an `xdg-open` first on the PATH that appends its one argument to a file,
// a line a call, as the desktop's opener would take the URL.
class RecordingOpener {
public:
    RecordingOpener() {
        QDir(m_folder.path()).mkpath(QStringLiteral("bin"));
        QDir(m_folder.path()).mkpath(QStringLiteral("home"));
        QFile opener(m_folder.filePath(QStringLiteral("bin/xdg-open")));
        if (opener.open(QIODevice::WriteOnly)) {
            opener.write(
                "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >>\"$COFFERIX_OPENER_CALLS\"\n");
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    QString home() const { return m_folder.filePath(QStringLiteral("home")); }
    QString dataHome() const { return m_folder.filePath(QStringLiteral("data")); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", m_folder.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                       environment.value("PATH"));
        environment.insert("HOME", home());
        environment.insert("XDG_DATA_HOME", dataHome());
        environment.insert("COFFERIX_OPENER_CALLS", callsFile());
        environment.remove("NAUTILUS_SCRIPT_SELECTED_URIS");
        return environment;
    }

    // Runs `program arguments` to its end: its exit status, its standard error in `errors`.
    int run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment, QByteArray* errors = nullptr) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        if (errors) {
            *errors = process.readAllStandardError();
        }
        return process.exitCode();
    }

    // The URL of each call so far; the opener is started detached, after the helper has ended.
    QStringList calls() const {
        QFile file(callsFile());
        QStringList urls;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    urls << QString::fromUtf8(line);
                }
            }
        }
        return urls;
    }
    // Waits for the first call: its URL (the line read "1 <url>": one argument).
    QString waitForCall() const {
        if (!QTest::qWaitFor([&] { return !calls().isEmpty(); }, 60000)) {
            return QStringLiteral("<no call>");
        }
        const QStringList all = calls();
        return all.size() == 1 && all.first().startsWith(QStringLiteral("1 "))
                   ? all.first().mid(2)
                   : all.join(QLatin1Char('|'));
    }

private:
    QString callsFile() const { return m_folder.filePath(QStringLiteral("calls")); }

    QTemporaryDir m_folder;
};
