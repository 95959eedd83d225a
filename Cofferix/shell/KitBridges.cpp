#include "shell/KitBridges.h"

#include <QDebug>

#include "common/text/TextFunctions.h"

namespace cofferix {

bool hasForbiddenFileNameCharacters(const QString& name) {
    for (const QString& character : invalidFileNameCharacters()) {
        if (name.contains(character)) {
            return true;
        }
    }
    return false;
}

void ShellKitLogger::error(const QString& message, const char* function, int line) {
    qCritical().noquote() << message << function << line;
}

}  // namespace cofferix
