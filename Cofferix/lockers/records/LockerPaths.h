#pragma once

#include <QString>
#include <QUrl>

namespace cofferix {

// The fixed places inside a locker folder. Everything that needs the cipher folder or the
// configuration file takes them from here, never by joining the names itself.
struct LockerPaths {
    static constexpr const char* kLockerExtension = "locker";
    static constexpr const char* kCipherFolderName = "encrypted";
    static constexpr const char* kConfigFileName = "_locker.config";

    // `containerURL` is the locker folder (a file URL whose name ends in ".locker").
    explicit LockerPaths(const QUrl& containerURL);

    QUrl containerURL;
    QUrl cipherFolderURL;
    QUrl configURL;

    QString cipherFolderPath() const { return cipherFolderURL.toLocalFile(); }
    QString configPath() const { return configURL.toLocalFile(); }
};

}  // namespace cofferix
