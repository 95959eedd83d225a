/*
 * Starts a second copy of the program with this process's id, then asks this one to end. A failed
 * start is only logged: termination is requested all the same.
 */
#include "shell/updates/ProcessRelauncher.h"

#include <QCoreApplication>
#include <QProcess>

#include "VexoLogger/Logger.h"
#include "shell/Termination.h"

namespace cofferix {

void ProcessRelauncher::relaunchAndQuit() {
    const QStringList arguments = {QStringLiteral("--after-exit-of"),
                                   QString::number(QCoreApplication::applicationPid())};
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments)) {
        vexo::appLogger().error("The installed version could not be started");
    }
    requestTermination(TerminationOrigin::forceUpdate);
}

}  // namespace cofferix
