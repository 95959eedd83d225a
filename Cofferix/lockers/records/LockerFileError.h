#pragma once

#include <QString>
#include <stdexcept>

namespace cofferix {

// A file-system failure on a locker folder's own files: the description names the path and the
// system's reason, and is the text callers log.
class LockerFileError : public std::runtime_error {
public:
    LockerFileError(const QString& action, const QString& path, const QString& reason)
        : std::runtime_error(
              QStringLiteral("%1 “%2”: %3").arg(action, path, reason).toStdString()) {}

    QString localizedDescription() const { return QString::fromStdString(what()); }
};

}  // namespace cofferix
