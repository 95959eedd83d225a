#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// For test programs run through cofferix_tests_use_keyring: each case has a private session bus
// with its own gnome-keyring, unlocked, and a fresh HOME.
namespace storagetest {

struct ProgramResult {
    int exitCode = -1;
    QString output;
};
// Runs the program to its end; its standard output, and standard error after it.
ProgramResult runProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Runs the program (its path first) on a session bus of its own that knows no services, so no
// Secret Service is there or can be started; `configurationFolder` keeps the bus's configuration.
ProgramResult runOnBareSessionBus(
    const QString& configurationFolder, const QStringList& programAndArguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The object paths of the keyring's items with the attributes, locked or not
// ("/org/freedesktop/secrets/collection/<collection>/<item>").
QStringList keyringItems(const QString& service, const QString& account);

// Locks the keyring's default collection; it stays locked, since no prompt can be shown.
void lockDefaultCollection();

// Ends the session's keyring daemon and returns once it is gone.
void stopKeyringDaemon();

}  // namespace storagetest
