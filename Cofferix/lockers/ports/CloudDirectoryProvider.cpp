/*
 * Joins the home folder, a fixed subfolder and the user id, and returns the result as a file URL.
 */
#include "lockers/ports/CloudDirectoryProvider.h"

#include <QDir>

namespace cofferix {

QUrl HomeCloudDirectoryProvider::makeLockerDirectory(const QString& userId) {
    const QString path = m_home + QStringLiteral("/Cofferix/.cloud/") + userId;
    (void)QDir().mkpath(path);
    return QUrl::fromLocalFile(path);
}

}  // namespace cofferix
