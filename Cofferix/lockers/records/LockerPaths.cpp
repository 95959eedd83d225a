/*
 * Derives a locker's inner locations in a chain: the configuration file is built from the cipher
 * folder's URL, so cipherFolderURL must stay declared before configURL.
 */
#include "lockers/records/LockerPaths.h"

#include <QDir>

namespace cofferix {
namespace {

QUrl child(const QUrl& folder, const QString& name) {
    return QUrl::fromLocalFile(QDir::cleanPath(folder.toLocalFile() + QLatin1Char('/') + name));
}

}  // namespace

LockerPaths::LockerPaths(const QUrl& container)
    : containerURL(container),
      cipherFolderURL(child(container, QString::fromLatin1(kCipherFolderName))),
      configURL(child(cipherFolderURL, QString::fromLatin1(kConfigFileName))) {}

}  // namespace cofferix
