/*
 * Maps a welcome file to its path in the compiled-in resources.
 */
#include "lockers/creation/WelcomeFiles.h"

#include <QFile>

// Outside any namespace, as the resource's registration requires.
static void registerWelcomeResources() {
    Q_INIT_RESOURCE(welcome);
}

namespace cofferix {

std::optional<QString> welcomeFileResource(const FreshUserLockersCreateService::File& file) {
    // A static local is initialised on the first call only, so registration happens once and
    // before the existence check.
    static const bool registered = (registerWelcomeResources(), true);
    (void)registered;
    const QString path =
        QStringLiteral(":/welcome/") + file.name + QLatin1Char('.') + file.extension();
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace cofferix
