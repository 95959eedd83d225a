/*
 * Counts matching lines in the log file, for tests that check what was logged.
 */
#include "AppLog.h"

#include <fstream>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"

namespace storagetest {

int appLogLinesWith(const std::string& text) {
    vexo::appLogger();
    vexo::drainLogs();
    const auto file = vexo::Logger::logFileURL();
    if (!file) {
        return 0;
    }
    std::ifstream in(*file);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        // A line holding the text twice still counts once.
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace storagetest
