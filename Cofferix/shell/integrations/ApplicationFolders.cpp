/*
 * Builds two paths as text and creates nothing on disk; the cache folder ends in "Cofferix" when
 * the bundle has no identifier.
 */
#include "shell/integrations/ApplicationFolders.h"

#include <QDir>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/VexoLogFileManager.h"

namespace cofferix {

QString applicationCacheFolder() {
    const auto caches = vexo::userCachesFolder();
    const std::string identifier = vexo::Bundle::main()->identifier().value_or("Cofferix");
    if (!caches) {
        return {};
    }
    return QString::fromStdString(caches->string()) + QLatin1Char('/') +
           QString::fromStdString(identifier);
}

QString coreCrashFile() {
    return QDir::homePath() + QStringLiteral("/Cofferix/CXCoreLogs/crash_stacktrace.log");
}

}  // namespace cofferix
