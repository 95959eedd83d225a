#pragma once

#include <QJsonObject>
#include <QString>

namespace vexo {
class Logger;
}

namespace cofferix {

// The file "settings.json" of one folder (mode 0700), holding one JSON object (mode 0600).
// Not thread-safe: its owner serialises the calls.
class SettingsFile {
public:
    SettingsFile(QString folder, vexo::Logger& logger);

    // $XDG_CONFIG_HOME/Cofferix, ~/.config/Cofferix when that is not set.
    static QString defaultFolder();

    QString path() const;

    // The stored object; empty when there is no file. A file that cannot be read as one JSON
    // object is moved aside as "settings.json.damaged-<UTC time>", with one error line.
    QJsonObject load() const;

    // Replaces the file at once with the object: written whole to a temporary file of the same
    // folder, flushed, then renamed over the old one, so a crash leaves the old or the new file.
    // False (logged) when it could not be written; the old file then stays.
    bool save(const QJsonObject& object) const;

private:
    void moveAside(const QString& reason) const;

    QString m_folder;
    vexo::Logger& m_logger;
};

}  // namespace cofferix
