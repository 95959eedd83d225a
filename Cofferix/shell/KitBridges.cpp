#include "shell/KitBridges.h"

#include <QDebug>

#include "uikit/alerts/AlertContents.h"

namespace cofferix {

bool hasForbiddenFileNameCharacters(const QString& name) {
    const QString& forbidden = uikit::InvalidCharactersDTO::invalidFileNameCharacters();
    for (const QChar character : name) {
        if (forbidden.contains(character)) {
            return true;
        }
    }
    return false;
}

void ShellKitLogger::error(const QString& message, const char* function, int line) {
    qCritical().noquote() << message << function << line;
}

}  // namespace cofferix
