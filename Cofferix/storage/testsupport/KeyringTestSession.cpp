/*
 * Runs helper programs as child processes for tests around the Secret Service and turns their exit
 * codes and text into results or exceptions. Keyring calls go through gdbus on the session bus
 * named by the environment, so they act on the same keyring as the test itself. Stopping the
 * daemon works by signal instead, with a process id taken from the environment.
 */
#include "KeyringTestSession.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace storagetest {

ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Ends the program's standard input, so one that reads it gets end-of-file and does not wait
    // for ever.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        // A program that did not start or that crashed gives exit code -1 and no output, which
        // callers see as a failure like a nonzero exit.
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()) +
                                    QString::fromUtf8(process.readAllStandardError())};
}

namespace {

// No service directory is listed, so this bus has nothing it could start by name, while the policy
// lets clients own names and talk to each other freely.
constexpr char kBareBusConfiguration[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

ProgramResult runOnBareSessionBus(const QString& configurationFolder,
                                  const QStringList& programAndArguments,
                                  const QProcessEnvironment& environment) {
    QFile configuration(configurationFolder + QStringLiteral("/bus.conf"));
    if (!configuration.open(QIODevice::WriteOnly) ||
        configuration.write(kBareBusConfiguration) < 0) {
        throw std::runtime_error("cannot write the bus configuration");
    }
    // Closing flushes the buffered text; the bus started next reads the file from disk and would
    // otherwise find it incomplete.
    configuration.close();
    return runProgram(QStringLiteral("dbus-run-session"),
                      QStringList{QStringLiteral("--config-file=") + configuration.fileName(),
                                  QStringLiteral("--")} +
                          programAndArguments,
                      environment);
}

namespace {

ProgramResult callSecretService(const QString& method, const QString& argument) {
    return runProgram(
        QStringLiteral("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("org.freedesktop.secrets"), QStringLiteral("--object-path"),
         QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("--method"),
         QStringLiteral("org.freedesktop.Secret.Service.") + method, argument});
}

}  // namespace

// The two values go between single quotes into GVariant text unchanged, so they must hold no quote
// or backslash.
QStringList keyringItems(const QString& service, const QString& account) {
    const ProgramResult result = callSecretService(
        QStringLiteral("SearchItems"),
        QStringLiteral("{'service': '%1', 'account': '%2'}").arg(service, account));
    if (result.exitCode != 0) {
        throw std::runtime_error("could not search the keyring: " + result.output.toStdString());
    }
    QStringList items;
    // The reply prints two arrays, unlocked paths and then locked ones. Matching the quoted paths
    // over the whole text gathers both, and a reply without matches gives an empty list.
    const QRegularExpression path(QStringLiteral("'(/org/freedesktop/secrets/collection/[^']+)'"));
    for (auto match = path.globalMatch(result.output); match.hasNext();) {
        items << match.next().captured(1);
    }
    return items;
}

void lockDefaultCollection() {
    const ProgramResult result = callSecretService(
        QStringLiteral("Lock"), QStringLiteral("['/org/freedesktop/secrets/aliases/default']"));
    if (result.exitCode != 0) {
        throw std::runtime_error("could not lock the keyring: " + result.output.toStdString());
    }
}

void stopKeyringDaemon() {
    const char* pidText = std::getenv("COFFERIX_KEYRING_DAEMON_PID");
    if (pidText == nullptr) {
        throw std::runtime_error("not run through the keyring session");
    }
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    // Opened before the signal, the handle keeps naming this very process even if its id is used
    // again later. It also allows waiting for a process that is not a child of this one, which
    // waitpid() cannot do.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        throw std::runtime_error("the keyring daemon is gone already");
    }
    ::kill(pid, SIGTERM);
    // The handle becomes readable when the process ends. poll() then gives 1; 0 after 30 seconds
    // or -1 on an error both count as not ended.
    pollfd gone{handle, POLLIN, 0};
    const int ready = ::poll(&gone, 1, 30'000);
    ::close(handle);
    if (ready != 1) {
        throw std::runtime_error("the keyring daemon did not end");
    }
}

}  // namespace storagetest
