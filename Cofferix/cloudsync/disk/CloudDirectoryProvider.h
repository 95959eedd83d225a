#pragma once

#include <QString>
#include <QUrl>
#include <vector>

#include "foundation/ServiceName.h"
#include "lockers/records/LockerInfo.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The cloud root, "<home>/Cofferix/.cloud", and the folders below it: one per signed-in user (the
// decimal user id) and the older layout's (a hexadecimal name). Any thread.
class CloudDirectoryProvider {
public:
    // Below the run's home folder, read once at first use.
    CloudDirectoryProvider();
    // Below the given home folder (tests).
    explicit CloudDirectoryProvider(const QString& home);
    virtual ~CloudDirectoryProvider() = default;

    const QString& cloudRoot() const { return m_cloudRoot; }

    // "<cloud root>/<name>", made with its parents. A folder that cannot be made is still
    // returned: creating a locker in it fails later, where it is told.
    virtual QUrl makeLockerDirectory(const QString& name);

private:
    QString m_cloudRoot;
};

// The lockers stored in one user's cloud folder.
class CloudLockersProviding {
public:
    virtual ~CloudLockersProviding() = default;
    virtual std::vector<LockerInfo> lockers(const QString& userId) = 0;
};

// Every "<user folder>/<container>/<name>.locker" with a configuration file that gives an
// identifier, with that identifier in lower case, in name order. Makes the user folder; never
// fails (what cannot be listed or read is left out) and logs only the decoders' lines. The
// caller's thread; touches only the file system.
class CurrentLockersListInCloudDirProvider final : public CloudLockersProviding {
public:
    // The decoders log to `logger` (by default the decoders' own), which must outlive the value.
    explicit CurrentLockersListInCloudDirProvider(CloudDirectoryProvider& directoryProvider);
    CurrentLockersListInCloudDirProvider(CloudDirectoryProvider& directoryProvider,
                                         vexo::Logger& logger)
        : m_directoryProvider(directoryProvider), m_logger(logger) {}

    std::vector<LockerInfo> lockers(const QString& userId) override;

private:
    CloudDirectoryProvider& m_directoryProvider;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudDirectoryProvider);
