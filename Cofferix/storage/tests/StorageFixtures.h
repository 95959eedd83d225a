#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "storage/settings/PersistentStorage.h"

namespace storagetest {

// A settings store over the folder, logging to the application's log.
std::shared_ptr<cofferix::PersistentStorage> makeSettings(const QString& folder);

// Replaces the folder's settings file with the text.
void writeSettingsFile(const QString& folder, const QByteArray& text);
QByteArray readSettingsFile(const QString& folder);

}  // namespace storagetest
