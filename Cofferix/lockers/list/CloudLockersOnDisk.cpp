/*
 * Walks two levels below the user's folder, containers and then their entries, and keeps the
 * entries that prove to be lockers by their configuration.
 */
#include "lockers/list/CloudLockersOnDisk.h"

#include <QDir>
#include <QFileInfo>

#include "lockers/records/ConfigReaderWriter.h"

namespace cofferix {

std::vector<LockerInfo> lockersInCloudFolder(const QString& userFolder) {
    std::vector<LockerInfo> found;
    const QDir folder(userFolder);
    const auto listed = QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QString& container : folder.entryList(listed, QDir::Name)) {
        const QDir inner(folder.filePath(container));
        // A plain file among the containers simply lists as empty.
        for (const QString& entry : inner.entryList(listed, QDir::Name)) {
            const QUrl candidate = QUrl::fromLocalFile(inner.filePath(entry));
            // The suffix is the text after the last dot and case counts: a.b.locker passes,
            // a.LOCKER does not. It is tested first, so other entries are not probed for a
            // configuration.
            if (QFileInfo(entry).suffix() != QLatin1String("locker") ||
                !ConfigReaderWriter::configExists(candidate)) {
                continue;
            }
            if (const std::optional<std::string> id =
                    ConfigReaderWriter::lockerIdFromConfig(candidate)) {
                found.push_back({candidate, QString::fromStdString(*id).toLower()});
            }
        }
    }
    return found;
}

}  // namespace cofferix
