/*
 * Gives storage tests a settings store over a folder they choose and direct access to the
 * settings.json in it, so a case can plant exact bytes or look at what was written.
 */
#include "StorageFixtures.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "VexoLogger/Logger.h"

namespace storagetest {

std::shared_ptr<cofferix::PersistentStorage> makeSettings(const QString& folder) {
    return std::make_shared<cofferix::PersistentStorage>(
        cofferix::SettingsFile(folder, vexo::appLogger()), vexo::appLogger());
}

void writeSettingsFile(const QString& folder, const QByteArray& text) {
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        throw std::runtime_error("could not write the settings file");
    }
}

QByteArray readSettingsFile(const QString& folder) {
    QFile file(folder + QStringLiteral("/settings.json"));
    // A file that does not open reads as empty bytes, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace storagetest
