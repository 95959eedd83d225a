/*
 * Appends log payloads to one open file at a time and replaces it when it grows too big or too
 * old. Lines and path queries both go through ensureOpenFile(), which keeps the open file,
 * continues the newest one on the first attempt, or creates another and then deletes old ones.
 * That file state is guarded by the base sink's mutex, while the flush count has its own mutex and
 * condition, so a waiting thread does not stop the worker from writing.
 */
#include "VexoLogger/internal/VexoLogFileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

namespace vexo::internal {

namespace {

// Every folder that is missing is made private: log lines name lockers and folders.
bool makePrivateDirectories(const std::filesystem::path& directory, std::string& failure) {
    std::filesystem::path partial;
    for (const auto& component : directory) {
        partial /= component;
        // For /home/u/logs this tries "/", "/home", "/home/u" and "/home/u/logs". EEXIST counts as
        // success, so folders that are already there keep their mode.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            failure = "cannot create " + partial.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Puts the number before the last dot: "A.log" with 2 gives "A 2.log", and 0 leaves the name
// alone. The name must contain a dot, otherwise the last substr throws.
std::string numberedName(const std::string& name, int number) {
    if (number == 0) {
        return name;
    }
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + " " + std::to_string(number) + name.substr(dot);
}

}  // namespace

VexoLogFileSink::VexoLogFileSink(std::shared_ptr<VexoLogFileManager> manager, LogFileLimits limits)
    : m_manager(std::move(manager)), m_limits(limits) {}

std::optional<std::filesystem::path> VexoLogFileSink::currentLogFile() {
    // ensureOpenFile() needs this mutex held. The base class has already locked it when it calls
    // sink_it_, but this method is called from outside.
    std::lock_guard lock(mutex_);
    if (!ensureOpenFile()) {
        return std::nullopt;
    }
    return m_path;
}

void VexoLogFileSink::waitForFlushes(std::uint64_t count) {
    std::unique_lock lock(m_flushMutex);
    // The predicate covers a count reached before the wait began, and spurious wake-ups.
    m_flushed.wait(lock, [&] { return m_flushes >= count; });
}

void VexoLogFileSink::sink_it_(const spdlog::details::log_msg& message) {
    if (!ensureOpenFile()) {
        return;
    }
    const std::string_view payload(message.payload.data(), message.payload.size());
    std::string line;
    line.reserve(payload.size() + 1);
    line.append(payload);
    if (line.empty() || line.back() != '\n') {
        line += '\n';
    }
    // A failed line is dropped and the error flag cleared, so the next line is tried again on the
    // same file.
    if (std::fwrite(line.data(), 1, line.size(), m_file.get()) != line.size()) {
        reportOnce("cannot write " + m_path.string() + ": " + std::strerror(errno));
        std::clearerr(m_file.get());
        return;
    }
    m_size += line.size();
    // Checked after the write, so a line is not split between files and the last one may pass the
    // limit: at 90 of 100 bytes, a 20-byte line makes 110 and closes the file. The next line or
    // path query opens another.
    if (m_size >= m_limits.maximumFileSize) {
        m_file.reset();
    }
}

// The stream is unbuffered, so nothing is left to write here; passing through is what counts.
// Several threads may wait for different counts, hence notify_all.
void VexoLogFileSink::flush_() {
    std::lock_guard lock(m_flushMutex);
    ++m_flushes;
    m_flushed.notify_all();
}

bool VexoLogFileSink::ensureOpenFile() {
    if (m_file && isClosed()) {
        m_file.reset();
    }
    if (m_file) {
        return true;
    }
    if (!m_started) {
        // Set before the attempt, so the newest file is considered once per sink; later openings
        // go straight to a new file.
        m_started = true;
        if (continueNewestFile()) {
            return true;
        }
    }
    if (!createNewFile()) {
        return false;
    }
    // Runs after the new file is in place, so m_path names the file that must be spared.
    deleteOldFiles();
    return true;
}

bool VexoLogFileSink::isClosed() const {
    return m_size >= m_limits.maximumFileSize ||
           m_manager->now() - m_created >= m_limits.rollingFrequency;
}

bool VexoLogFileSink::continueNewestFile() {
    const auto files = m_manager->sortedLogFilePaths();
    if (files.empty()) {
        return false;
    }
    const auto& newest = files.front();
    // O_NOFOLLOW makes the open fail when the name is a symbolic link. Failures here go
    // unreported, because the caller then creates a new file.
    const int fd = ::open(newest.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    std::FILE* file = ::fstat(fd, &status) == 0 ? ::fdopen(fd, "a") : nullptr;
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    // Must come before isClosed(), which reads the size and creation time set here. The size on
    // disk counts towards the limit, so earlier content is included.
    useFile(file, newest, static_cast<std::uint64_t>(status.st_size));
    if (isClosed()) {
        m_file.reset();
        return false;
    }
    return true;
}

bool VexoLogFileSink::createNewFile() {
    const auto& directory = m_manager->logsDirectory();
    if (!directory) {
        reportOnce("no caches folder for the log files");
        return false;
    }
    std::string failure;
    // Repeated for each new file, so a folder removed during the run is made again.
    if (!makePrivateDirectories(*directory, failure)) {
        reportOnce(failure);
        return false;
    }
    const std::string name = m_manager->newLogFileName();
    for (int number = 0; number < 1000; ++number) {
        const auto path = *directory / numberedName(name, number);
        // O_EXCL tests for the name and creates the file in one step, so an existing file is not
        // reopened; EEXIST moves on to the next number, up to 999.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            reportOnce("cannot create " + path.string() + ": " + std::strerror(errno));
            return false;
        }
        std::FILE* file = ::fdopen(fd, "a");
        if (file == nullptr) {
            ::close(fd);
            reportOnce("cannot open " + path.string() + ": " + std::strerror(errno));
            return false;
        }
        useFile(file, path, 0);
        return true;
    }
    reportOnce("every name for a new log file in " + directory->string() + " is taken");
    return false;
}

void VexoLogFileSink::useFile(std::FILE* file, std::filesystem::path path, std::uint64_t size) {
    // Unbuffered: each line reaches the file in one write, whole, as it is logged.
    std::setvbuf(file, nullptr, _IONBF, 0);
    m_file.reset(file);
    m_size = size;
    // Age runs from the time in the name, so a continued file keeps its age after a restart; if
    // none can be read, it starts now. The path is read here before being moved below.
    m_created = m_manager->creationTime(path.filename().string()).value_or(m_manager->now());
    m_path = std::move(path);
}

void VexoLogFileSink::deleteOldFiles() {
    // The file being written counts first, wherever its name sorts.
    std::size_t count = 1;
    std::uint64_t total = m_size;
    bool full = false;
    for (const auto& path : m_manager->sortedLogFilePaths()) {
        if (path == m_path) {
            continue;
        }
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        const std::uint64_t bytes = error ? 0 : size;
        // With 3 files and 100 bytes allowed, an empty current file and older ones of 40, 70 and
        // 10 bytes: 40 is kept, 70 would make 110 and is removed, and 10 is removed too although
        // it would fit. What remains is thus an unbroken run from the front of the list.
        if (!full && count < m_limits.maximumNumberOfLogFiles &&
            total + bytes <= m_limits.logFilesDiskQuota) {
            ++count;
            total += bytes;
            continue;
        }
        full = true;
        // An error is ignored here; the file stays and is considered again after the next file is
        // created.
        std::filesystem::remove(path, error);
    }
}

// The flag is not reset, so after the first failure any later one in this sink is silent, even
// with another cause.
void VexoLogFileSink::reportOnce(const std::string& what) {
    if (m_reported) {
        return;
    }
    m_reported = true;
    std::cerr << "VexoLogger: no log file: " << what << std::endl;
}

}  // namespace vexo::internal
