/*
 * Names a run's core log by its start time and starts the core library's logging there, in a
 * folder kept to the user.
 */
#include "shell/app/CXCoreLogger.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "cxinterface/CXCxloggerInterface.h"

namespace cofferix {

QString CXCoreLogger::logFilePath(const QString& home, const QDateTime& now,
                                  const QLocale& locale) {
    return home + QStringLiteral("/Cofferix") + QStringLiteral("/CXCoreLogs") +
           QStringLiteral("/") + locale.toString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(".txt");
}

QString CXCoreLogger::logFilePath() {
    return logFilePath(QDir::homePath(), QDateTime::currentDateTime(), QLocale::system());
}

void CXCoreLogger::startCoreLog(const QString& path) {
    const QString folder = QFileInfo(path).path();
    // Only the parent comes from mkpath. The last folder is left to mkdir, so that it has mode
    // 0700 from its first moment and not the wider default.
    QDir().mkpath(QFileInfo(folder).path());
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is narrowed too: it may be left from a run that made it wider.
    if (::mkdir(native.constData(), 0700) != 0) {
        ::chmod(native.constData(), 0700);
    }
    (void)CXCxloggerInterface::initialize(path.toStdString(), false);
}

}  // namespace cofferix
