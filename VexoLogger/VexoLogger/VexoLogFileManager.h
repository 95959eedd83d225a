#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/DateFormatter.h"

namespace vexo {

// The user's caches folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache; none
// when there is no home folder either.
std::optional<std::filesystem::path> userCachesFolder();

// The caches folder (plus the main bundle's identifier unless its path already holds it), then
// "Logs", then the bundle's name when the bundle is not the main one.
std::filesystem::path defaultLogsDirectory(const Bundle& bundle,
                                           const std::filesystem::path& cachesFolder);

// Names and recognises the log files of one bundle in one folder, and lists them. The clock gives
// the time a new file's name carries and against which a file's age is measured. Safe from any
// thread.
class VexoLogFileManager {
public:
    using Clock = std::function<Timestamp()>;

    // Without a directory: the default one under the user's caches folder.
    VexoLogFileManager(std::shared_ptr<const Bundle> bundle, std::string logFileNameSuffix,
                       std::optional<std::filesystem::path> logsDirectory = std::nullopt,
                       Clock clock = std::chrono::system_clock::now);

    const std::shared_ptr<const Bundle>& bundle() const { return m_bundle; }
    const std::string& dateFormat() const { return m_dateFormat; }
    const std::string& logFileNameSuffix() const { return m_logFileNameSuffix; }
    // Absent when no caches folder could be found.
    const std::optional<std::filesystem::path>& logsDirectory() const { return m_logsDirectory; }
    Timestamp now() const { return m_clock(); }

    // "<bundle name> <suffix><yyyy-MM-dd HH-mm-ss-SSS>.log", at the clock's time.
    std::string newLogFileName() const;
    bool isLogFile(std::string_view fileName) const;
    // The local time in the name of a log file.
    std::optional<Timestamp> creationTime(std::string_view fileName) const;
    // The log files of the directory, newest first.
    std::vector<std::filesystem::path> sortedLogFilePaths() const;

private:
    std::string prefix() const;

    std::shared_ptr<const Bundle> m_bundle;
    std::string m_dateFormat = "yyyy-MM-dd HH-mm-ss-SSS";
    std::string m_logFileNameSuffix;
    std::optional<std::filesystem::path> m_logsDirectory;
    Clock m_clock;
};

}  // namespace vexo
