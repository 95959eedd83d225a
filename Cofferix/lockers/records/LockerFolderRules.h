#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vexo {
class Logger;
}

namespace cofferix {

// Whether any of `urls`, or anything below one of them, has exactly the path extension
// `extention` (case-sensitive; folders count). Symbolic links are judged by their own name and
// never followed, so a link loop cannot trap the walk. A folder that cannot be listed is logged
// once ("Failed to get directory content") and skipped. Never fails; touches only metadata.
bool containsFile(const QString& extention, const QList<QUrl>& urls);
bool containsFile(const QString& extention, const QList<QUrl>& urls, vexo::Logger& logger);

// The first of "<stem>.<ext>", "<stem> 1.<ext>", "<stem> 2.<ext>", ... at which nothing exists
// (not even a dangling link), as a file URL. A path without an extension numbers the whole name.
QUrl nextFreeFileURL(const QString& path);

}  // namespace cofferix
