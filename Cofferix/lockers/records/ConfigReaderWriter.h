#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "lockers/records/Config.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/records/LockerPaths.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// The configuration file of one locker folder ("encrypted/_locker.config"). Making one creates
// nothing: only a write makes the cipher folder, so asking a folder for its identifier leaves the
// folder as it was. No state besides the paths and the logger; safe from any thread.
class ConfigReaderWriter {
public:
    // Files larger than this are not configuration files; no more is read.
    static constexpr qint64 kMaxConfigSize = 64 * 1024;

    explicit ConfigReaderWriter(const QUrl& lockerURL);
    // `logger` must outlive the value.
    ConfigReaderWriter(const QUrl& lockerURL, vexo::Logger& logger);

    // True when anything (file, folder, link) is at the configuration file's path.
    static bool configExists(const QUrl& at);
    // The identifier of the locker at `url` by the reading rule, or none after logging the
    // failure's description.
    static std::optional<std::string> lockerIdFromConfig(const QUrl& url);
    static std::optional<std::string> lockerIdFromConfig(const QUrl& url, vexo::Logger& logger);

    const QUrl& configURL() const { return m_paths.configURL; }

    // writeToDisk, logging "Failed to create write config" instead of throwing.
    void create(const ItemContainerConfig& config) const;
    // Makes the cipher folder with its parents when nothing is there, then replaces the file
    // atomically with the record's JSON. An encoding failure is logged by the encoder and writes
    // nothing. Throws LockerFileError when the folder or the file cannot be written.
    void writeToDisk(const ItemContainerConfig& config) const;

    // The locker's identifier in lower case: the file as ItemContainerConfig, else read again and
    // as Config. Throws LockerFileError when the second read fails, CommonError
    // configParsingFailed when neither record decodes.
    std::string lockerId() const;
    // The file as a whole Config (the migration's reading), or none after logging "Error: trying
    // to decode Config". A read failure is none as well.
    std::optional<Config> fullConfig() const;

private:
    // At most kMaxConfigSize + 1 bytes. Throws LockerFileError.
    QByteArray readFile() const;
    template <class T>
    std::optional<T> decodeLimited(const QByteArray& bytes) const;

    LockerPaths m_paths;
    vexo::Logger* m_logger;
};

}  // namespace cofferix
