/*
 * Loads and replaces the settings file as one whole JSON object. Both directions report trouble
 * through the logger, and load gives an empty object instead of failing, so the caller can go on
 * with defaults. Damaged content is renamed before load returns, which keeps a later save from
 * overwriting it.
 */
#include "storage/settings/SettingsFile.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include "VexoLogger/Logger.h"

namespace cofferix {

SettingsFile::SettingsFile(QString folder, vexo::Logger& logger)
    : m_folder(std::move(folder)), m_logger(logger) {}

QString SettingsFile::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Cofferix");
}

QString SettingsFile::path() const {
    return m_folder + QStringLiteral("/settings.json");
}

QJsonObject SettingsFile::load() const {
    QFile file(path());
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_logger.error("Could not read the settings file: " + file.errorString().toStdString());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        moveAside(error.errorString());
        return {};
    }
    // Valid JSON can still have another root, such as [1], which would otherwise turn into an
    // empty object without a trace.
    if (!document.isObject()) {
        moveAside(QStringLiteral("not a JSON object"));
        return {};
    }
    return document.object();
}

bool SettingsFile::save(const QJsonObject& object) const {
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        m_logger.error("Could not make the settings folder " + m_folder.toStdString());
        return false;
    }
    QSaveFile file(path());
    // The order matters: the mode is narrowed before the first byte is written, so the content is
    // never readable by other users, and commit, which renames the file into place, is reached
    // only when all earlier steps succeeded.
    const bool written = file.open(QIODevice::WriteOnly) && ::fchmod(file.handle(), 0600) == 0 &&
                         file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) >= 0 &&
                         file.commit();
    if (!written) {
        m_logger.error("Could not write the settings file: " + file.errorString().toStdString());
        file.cancelWriting();
    }
    return written;
}

void SettingsFile::moveAside(const QString& reason) const {
    // QFile::rename does not replace an existing file, so the milliseconds in the name help to
    // keep several damaged files side by side.
    const QString aside =
        path() + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    const bool moved = QFile::rename(path(), aside);
    m_logger.error(
        "The settings file is damaged (" + reason.toStdString() + "); " +
        (moved ? "moved it to " + aside.toStdString() : std::string("could not move it")) +
        " and starting with the defaults");
}

}  // namespace cofferix
