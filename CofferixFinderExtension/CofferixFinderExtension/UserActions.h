#pragma once

#include <QByteArray>
#include <QString>

namespace cofferixfinder {

// The user's own file-manager entry: Nautilus reads scripts only from
// <data home>/nautilus/scripts/, so no package can install one.
// The script's second line, which marks the file as written by Cofferix.
inline constexpr char kScriptMarker[] = "# Cofferix: Convert to locker";

// <dataHome>/nautilus/scripts/Convert to locker
QString nautilusScriptPath(const QString& dataHome);

// The script that runs `helper --from-uris` (an absolute path, quoted for the shell).
QByteArray nautilusScript(const QString& helper);

enum class ScriptOutcome {
    written,    // none was there, a link was, or an older text of ours
    unchanged,  // ours, with this text: not touched (its modification time stays)
    usersOwn,   // a file without the marker, or no file at all, is there: left as it was
    failed,
};

struct ScriptInstall {
    ScriptOutcome outcome;
    // What failed, for a log line or standard error; empty otherwise.
    QString error;
};

// Writes the script for `helper` atomically with mode 0755, replacing a link at its name rather
// than writing through it.
ScriptInstall installNautilusScript(const QString& dataHome, const QString& helper);

}  // namespace cofferixfinder
