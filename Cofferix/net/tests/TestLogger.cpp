/*
 * Gives a test a logger that writes into a temporary folder, and reads the files back to count
 * matching lines.
 */
#include "TestLogger.h"

#include <algorithm>
#include <fstream>

#include "VexoLogger/VexoLogWriter.h"

namespace nettest {

// The folder member is declared before the logger, so its path exists when the file manager is
// made.
TestLogger::TestLogger()
    : m_logger(
          vexo::Bundle::main(),
          std::make_shared<vexo::VexoLogFileManager>(vexo::Bundle::main(), "", m_folder.path()),
          vexo::LogLevel::verbose, vexo::defaultConsoleVexoLogLevel()) {}

std::vector<std::string> TestLogger::lines() const {
    vexo::drainLogs();
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
    }
    return result;
}

std::size_t TestLogger::count(const std::string& text) const {
    const auto all = lines();
    // Counts lines, not occurrences: a line holding the text twice adds one.
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace nettest
