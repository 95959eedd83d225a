/*
 * Runs the configured installer as a child process and turns its end into one call of `done`.
 * install gets the command line from argumentsFor, then waits for one of two QProcess signals, a
 * failed start or an end. m_process is set while an installer runs, and another install is turned
 * down until it is null again.
 */
#include "shell/updates/UpdateInstaller.h"

#include <QProcess>
#include <QRegularExpression>

namespace cofferix {

UpdateInstaller::UpdateInstaller(QStringList command, QObject* parent)
    : QObject(parent), m_command(std::move(command)) {}

// ~QObject deletes the process, which kills a running installer and can emit its signals. The
// members here are gone by then, so the handlers are cut off first.
UpdateInstaller::~UpdateInstaller() {
    if (m_process) {
        m_process->disconnect(this);
    }
}

QStringList UpdateInstaller::argumentsFor(const QString& package, const QString& sha256) const {
    QStringList arguments;
    for (QString argument : m_command) {
        // One pass, so that a path holding "{sha256}" stays the path.
        static const QRegularExpression placeholder(QStringLiteral("\\{(file|sha256)\\}"));
        // For "--hash={sha256}" the match spans 7 to 15: "--hash=" is copied, the hash is added,
        // and nothing is left after 15.
        QString replaced;
        qsizetype from = 0;
        for (auto it = placeholder.globalMatch(argument); it.hasNext();) {
            const auto match = it.next();
            replaced += argument.mid(from, match.capturedStart() - from);
            replaced += match.captured(1) == QLatin1String("file") ? package : sha256;
            from = match.capturedEnd();
        }
        arguments << replaced + argument.mid(from);
    }
    return arguments;
}

void UpdateInstaller::install(const QString& package, const QString& sha256,
                              std::function<void(bool, QString)> done) {
    QStringList arguments = argumentsFor(package, sha256);
    if (arguments.isEmpty() || arguments.first().isEmpty() || m_process) {
        done(false, QStringLiteral("no installer is configured"));
        return;
    }
    const QString program = arguments.takeFirst();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Runs inside a signal of the process, hence deleteLater. m_process is null before `done` is
    // called, so `done` may start another install.
    auto finish = [this, done](bool ok, const QString& reason) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
        done(ok, reason);
    };
    connect(
        m_process, &QProcess::errorOccurred, this, [this, finish](QProcess::ProcessError error) {
            // No finished signal follows a failed start. A crash raises both signals and is left
            // to the handler below, so that `done` is not called twice.
            if (error == QProcess::FailedToStart) {
                finish(false,
                       QStringLiteral("the installer did not start: ") + m_process->errorString());
            }
        });
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [finish](int code, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && code == 0) {
                    finish(true, {});
                } else if (status == QProcess::NormalExit) {
                    finish(false, QStringLiteral("the installer ended with status %1").arg(code));
                } else {
                    finish(false, QStringLiteral("the installer crashed"));
                }
            });
    m_process->start(program, arguments, QIODevice::NotOpen);
}

}  // namespace cofferix
