/*
 * Collects what the code under test reports and logs: errors are stored and copied out under one
 * mutex, and log lines are read back from the files in a temporary folder.
 */
#include "api/testing/RecordingDoubles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "VexoLogger/VexoLogWriter.h"

namespace apitest {

void RecordingCrashReporter::notify(const cofferix::CommonError& error) {
    std::lock_guard lock(m_mutex);
    m_errors.push_back(error);
}

std::vector<cofferix::CommonError> RecordingCrashReporter::errors() const {
    std::lock_guard lock(m_mutex);
    return m_errors;
}

// The logger is built on the folder's path, so m_folder has to stay declared before m_logger.
LogCapture::LogCapture()
    : m_logger(vexo::Bundle::main(),
               std::make_shared<vexo::VexoLogFileManager>(vexo::Bundle::main(), "",
                                                          m_folder.path().toStdString()),
               vexo::LogLevel::verbose, vexo::defaultConsoleVexoLogLevel()) {}

std::vector<std::string> LogCapture::lines() const {
    // Lines still queued would be missing from the files without this drain.
    vexo::drainLogs();
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path().toStdString())) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
    }
    return result;
}

std::size_t LogCapture::count(const std::string& text) const {
    const auto all = lines();
    // Counts matching lines, so a line holding the text twice adds one.
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace apitest
