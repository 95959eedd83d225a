/*
 * Builds log file names from a bundle name, a suffix and a local date, and reads them back from a
 * folder. The same prefix and date format serve both directions, so newLogFileName, isLogFile and
 * creationTime must change together. Listing passes each directory entry through creationTime, so
 * order comes from the date in the name, not from the file system's times.
 */
#include "VexoLogger/VexoLogFileManager.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace vexo {

namespace {

constexpr std::string_view logExtension = ".log";

// Characters, not bytes: names are UTF-8.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character
        // once, so a two-byte letter adds 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The date format with every letter standing for one digit, found anywhere in the text.
bool containsDatePattern(std::string_view text, std::string_view format) {
    if (text.size() < format.size()) {
        return false;
    }
    for (std::size_t start = 0; start + format.size() <= text.size(); ++start) {
        bool match = true;
        for (std::size_t i = 0; i < format.size() && match; ++i) {
            const char wanted = format[i];
            const char found = text[start + i];
            match = isAsciiLetter(wanted) ? isAsciiDigit(found) : found == wanted;
        }
        if (match) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> userCachesFolder() {
    // A relative or empty value is ignored, as it would make the log folder depend on the working
    // directory.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return std::filesystem::path(cache);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".cache";
    }
    // Used when HOME is unset or not absolute. The entry points to storage owned by the C library,
    // so the folder is copied into a path at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return std::filesystem::path(entry->pw_dir) / ".cache";
    }
    return std::nullopt;
}

std::filesystem::path defaultLogsDirectory(const Bundle& bundle,
                                           const std::filesystem::path& cachesFolder) {
    const std::string identifier = Bundle::main()->identifier().value_or("");
    std::filesystem::path directory = cachesFolder;
    // The main bundle's identifier is used even for another bundle, so the logs of one application
    // share a folder. With identifier "com.example.app", "/c" gives "/c/com.example.app/Logs",
    // while "/c/com.example.app" is not extended twice.
    if (!identifier.empty() && cachesFolder.string().find(identifier) == std::string::npos) {
        directory /= identifier;
    }
    directory /= "Logs";
    if (!bundle.isMain()) {
        if (auto name = bundleName(bundle)) {
            directory /= *name;
        }
    }
    return directory;
}

VexoLogFileManager::VexoLogFileManager(std::shared_ptr<const Bundle> bundle,
                                       std::string logFileNameSuffix,
                                       std::optional<std::filesystem::path> logsDirectory,
                                       Clock clock)
    : m_bundle(std::move(bundle)),
      m_logFileNameSuffix(std::move(logFileNameSuffix)),
      m_logsDirectory(std::move(logsDirectory)),
      m_clock(std::move(clock)) {
    if (!m_logsDirectory) {
        if (auto caches = userCachesFolder()) {
            m_logsDirectory = defaultLogsDirectory(*m_bundle, *caches);
        }
    }
}

std::string VexoLogFileManager::prefix() const {
    return bundleNameOrUnknown(*m_bundle) + " " + m_logFileNameSuffix;
}

std::string VexoLogFileManager::newLogFileName() const {
    return prefix() + cachedDateFormatter(m_dateFormat).string(now()) + std::string(logExtension);
}

bool VexoLogFileManager::isLogFile(std::string_view fileName) const {
    const std::string expectedPrefix = prefix();
    if (!fileName.starts_with(expectedPrefix) || !fileName.ends_with(logExtension)) {
        return false;
    }
    // The length tells apart bundles whose names begin alike. For prefix "App " the name must have
    // 4 + 23 + 4 = 31 characters; "App Extra 2024-01-02 03-04-05-678.log" also starts with "App "
    // but has 37, so it is rejected.
    if (characterCount(fileName) !=
        characterCount(expectedPrefix) + characterCount(m_dateFormat) + logExtension.size()) {
        return false;
    }
    return containsDatePattern(fileName, m_dateFormat);
}

std::optional<Timestamp> VexoLogFileManager::creationTime(std::string_view fileName) const {
    if (!isLogFile(fileName)) {
        return std::nullopt;
    }
    // What remains between prefix and extension is the date. Sizes here are in bytes, as substr
    // needs, unlike the character counts in isLogFile.
    const std::string date(
        fileName.substr(prefix().size(), fileName.size() - prefix().size() - logExtension.size()));
    std::tm local{};
    int millisecond = 0;
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d %2d-%2d-%2d-%3d", &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec,
                    &millisecond) != 7) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // Leaves it to mktime to decide whether daylight saving time applied on that date; 0 would
    // shift summer times by the daylight saving offset.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millisecond);
}

std::vector<std::filesystem::path> VexoLogFileManager::sortedLogFilePaths() const {
    std::vector<std::pair<Timestamp, std::filesystem::path>> found;
    if (!m_logsDirectory) {
        return {};
    }
    std::error_code error;
    // A folder that is missing or cannot be opened gives the end iterator and so an empty list. A
    // failure while advancing ends the loop and keeps the files found so far.
    for (std::filesystem::directory_iterator entry(*m_logsDirectory, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // If the file's type cannot be read, the entry is skipped; the following increment resets
        // the error, so the scan goes on.
        if (!entry->is_regular_file(error)) {
            continue;
        }
        if (auto created = creationTime(name)) {
            found.emplace_back(*created, entry->path());
        }
    }
    // Pairs compare by time first, then by path, so files with equal times still get a fixed
    // order.
    std::sort(found.begin(), found.end(),
              [](const auto& left, const auto& right) { return left > right; });
    std::vector<std::filesystem::path> paths;
    paths.reserve(found.size());
    for (auto& [created, path] : found) {
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace vexo
