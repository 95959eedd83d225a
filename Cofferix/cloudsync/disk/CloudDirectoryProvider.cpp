#include "cloudsync/disk/CloudDirectoryProvider.h"

#include <QDir>
#include <QFileInfo>

#include "api/ResponseDecoding.h"
#include "common/CommonError.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/LockerFileError.h"
#include "lockers/records/LockerType.h"

namespace cofferix {

namespace {

// Folders, files and links alike: what is not a folder fails its own listing later.
constexpr auto kListed =
    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The identifier of the configuration, or none; the decoders log their own failures.
std::optional<std::string> configuredId(const QUrl& locker, vexo::Logger& logger) {
    try {
        return ConfigReaderWriter(locker, logger).lockerId();
    } catch (const LockerFileError&) {
    } catch (const CommonError&) {
    }
    return std::nullopt;
}

}  // namespace

CloudDirectoryProvider::CloudDirectoryProvider() : m_cloudRoot(cloudLockersDirectory()) {}

CloudDirectoryProvider::CloudDirectoryProvider(const QString& home)
    : m_cloudRoot(QDir::cleanPath(home + QStringLiteral("/Cofferix/.cloud"))) {}

QUrl CloudDirectoryProvider::makeLockerDirectory(const QString& name) {
    const QString path = m_cloudRoot + QLatin1Char('/') + name;
    (void)QDir().mkpath(path);
    return QUrl::fromLocalFile(path);
}

CurrentLockersListInCloudDirProvider::CurrentLockersListInCloudDirProvider(
    CloudDirectoryProvider& directoryProvider)
    : CurrentLockersListInCloudDirProvider(directoryProvider, decodeLogger()) {}

std::vector<LockerInfo> CurrentLockersListInCloudDirProvider::lockers(const QString& userId) {
    const QDir folder(m_directoryProvider.makeLockerDirectory(userId).toLocalFile());
    std::vector<LockerInfo> found;
    // Name order: the directory's own order changes from run to run.
    for (const QString& container : folder.entryList(kListed, QDir::Name)) {
        const QDir inner(folder.filePath(container));
        for (const QString& entry : inner.entryList(kListed, QDir::Name)) {
            const QUrl candidate = QUrl::fromLocalFile(inner.filePath(entry));
            if (QFileInfo(entry).suffix() != QLatin1String("locker") ||
                !ConfigReaderWriter::configExists(candidate)) {
                continue;
            }
            if (const std::optional<std::string> id = configuredId(candidate, m_logger)) {
                // Lower case already, as the reader gives every identifier.
                found.push_back({candidate, QString::fromStdString(*id)});
            }
        }
    }
    return found;
}

}  // namespace cofferix
