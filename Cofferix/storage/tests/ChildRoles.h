#pragma once

#include <QString>
#include <QStringList>

// The test program started again as a child for the cases that need another process:
// `<program> --child <role> [arguments...]`.
namespace storagetest {

// The command line that starts this program again in the role: program first.
QStringList childArguments(const QString& role, const QStringList& arguments);

// Runs the role named on the command line; the process's exit code.
int runChildRole(int argc, char** argv);

// Exit codes of the "save-token" role: saved, or the kind of keychain error.
enum ChildExit { saved = 0, serviceUnavailable = 10, locked = 11, otherError = 12, badRole = 64 };

}  // namespace storagetest
