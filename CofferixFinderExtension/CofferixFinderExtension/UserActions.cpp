#include "CofferixFinderExtension/UserActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cofferixfinder {

namespace {

// A user's script of that name may be large; reading more than ours could hold decides nothing.
constexpr qint64 kLongestScript = 64 * 1024;

QByteArray shellQuoted(const QByteArray& text) {
    QByteArray quoted = text;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

bool isOurs(QFile& file) {
    file.readLine(kLongestScript);
    return file.readLine(kLongestScript).trimmed() == kScriptMarker;
}

}  // namespace

QString nautilusScriptPath(const QString& dataHome) {
    return dataHome + QStringLiteral("/nautilus/scripts/Convert to locker");
}

QByteArray nautilusScript(const QString& helper) {
    return QByteArray("#!/bin/sh\n") + kScriptMarker +
           "\n"
           "# Written by Cofferix at its start; without the line above this file is left alone.\n"
           "exec " +
           shellQuoted(helper.toUtf8()) + " --from-uris\n";
}

ScriptInstall installNautilusScript(const QString& dataHome, const QString& helper) {
    const QString path = nautilusScriptPath(dataHome);
    const QByteArray text = nautilusScript(helper);
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        // Writing through it would change whatever it points at.
        if (!QFile::remove(path)) {
            return {ScriptOutcome::failed, QStringLiteral("cannot replace the link %1").arg(path)};
        }
    } else if (existing.exists()) {
        QFile file(path);
        if (!existing.isFile() || !file.open(QIODevice::ReadOnly) || !isOurs(file)) {
            return {ScriptOutcome::usersOwn, QString()};
        }
        file.seek(0);
        if (existing.size() == text.size() && file.readAll() == text) {
            return {ScriptOutcome::unchanged, QString()};
        }
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return {ScriptOutcome::failed,
                QStringLiteral("cannot make the folder %1").arg(QFileInfo(path).path())};
    }
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                             QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                             QFile::ReadOther | QFile::ExeOther) &&
                         file.commit();
    if (!written) {
        return {ScriptOutcome::failed,
                QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    }
    return {ScriptOutcome::written, QString()};
}

}  // namespace cofferixfinder
