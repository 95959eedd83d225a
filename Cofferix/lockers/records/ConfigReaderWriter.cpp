#include "lockers/records/ConfigReaderWriter.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "common/CommonError.h"
#include "common/LowerCased.h"
#include "lockers/records/LockerFileError.h"

namespace cofferix {
namespace {

bool somethingAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Nothing there: the folder with its parents. Something there, even a plain file: nothing to do;
// the later write reports what is wrong.
void createDirectoryIfNeeded(const QString& path) {
    if (somethingAt(path)) {
        return;
    }
    if (!QDir().mkpath(path)) {
        throw LockerFileError(QStringLiteral("Could not create the folder"), path,
                              QStringLiteral("the folder or one of its parents cannot be made"));
    }
}

}  // namespace

ConfigReaderWriter::ConfigReaderWriter(const QUrl& lockerURL)
    : ConfigReaderWriter(lockerURL, decodeLogger()) {}

ConfigReaderWriter::ConfigReaderWriter(const QUrl& lockerURL, vexo::Logger& logger)
    : m_paths(lockerURL), m_logger(&logger) {}

bool ConfigReaderWriter::configExists(const QUrl& at) {
    return somethingAt(LockerPaths(at).configPath());
}

std::optional<std::string> ConfigReaderWriter::lockerIdFromConfig(const QUrl& url) {
    return lockerIdFromConfig(url, decodeLogger());
}

std::optional<std::string> ConfigReaderWriter::lockerIdFromConfig(const QUrl& url,
                                                                  vexo::Logger& logger) {
    const vexo::LogCall call{.function = "lockerIdFromConfig(url:)"};
    try {
        return ConfigReaderWriter(url, logger).lockerId();
    } catch (const CommonError& error) {
        logger.error(error.errorDescription().toStdString(), call);
    } catch (const LockerFileError& error) {
        logger.error(error.what(), call);
    }
    return std::nullopt;
}

void ConfigReaderWriter::create(const ItemContainerConfig& config) const {
    try {
        writeToDisk(config);
    } catch (const LockerFileError&) {
        m_logger->error("Failed to create write config",
                        vexo::LogCall{.function = "create(config:)"});
    }
}

void ConfigReaderWriter::writeToDisk(const ItemContainerConfig& config) const {
    m_logger->info("Writing to config file", vexo::LogCall{.function = "writeToDisk(config:)"});
    const std::optional<QByteArray> bytes = encode(config, *m_logger);
    if (!bytes) {
        return;
    }
    createDirectoryIfNeeded(m_paths.cipherFolderPath());
    QSaveFile file(m_paths.configPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        throw LockerFileError(QStringLiteral("Could not write the file"), m_paths.configPath(),
                              file.errorString());
    }
}

QByteArray ConfigReaderWriter::readFile() const {
    const QString path = m_paths.configPath();
    if (QFileInfo(path).isDir()) {
        throw LockerFileError(QStringLiteral("Could not read the file"), path,
                              QStringLiteral("it is a folder"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LockerFileError(QStringLiteral("Could not read the file"), path, file.errorString());
    }
    QByteArray bytes = file.read(kMaxConfigSize + 1);
    if (file.error() != QFileDevice::NoError) {
        throw LockerFileError(QStringLiteral("Could not read the file"), path, file.errorString());
    }
    return bytes;
}

template <class T>
std::optional<T> ConfigReaderWriter::decodeLimited(const QByteArray& bytes) const {
    if (bytes.size() > kMaxConfigSize) {
        // A prefix of a larger file could still parse; it is not this file's content.
        logDecodeFailure(*m_logger, recordName<T>());
        return std::nullopt;
    }
    return decode<T>(bytes, true, *m_logger);
}

std::string ConfigReaderWriter::lockerId() const {
    try {
        if (auto config = decodeLimited<ItemContainerConfig>(readFile())) {
            return lowerCased(config->uuid);
        }
    } catch (const LockerFileError&) {
        // Only the second read reports its failure.
    }
    if (auto config = decodeLimited<Config>(readFile())) {
        return lowerCased(config->uuid);
    }
    throw CommonError::configParsingFailed();
}

std::optional<Config> ConfigReaderWriter::fullConfig() const {
    try {
        return decodeLimited<Config>(readFile());
    } catch (const LockerFileError&) {
        return std::nullopt;
    }
}

}  // namespace cofferix
