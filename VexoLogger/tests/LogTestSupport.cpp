#include "LogTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "VexoLogger/VexoLogWriter.h"
#include "dispatch/testing/MainLoop.h"

namespace vexotest {

namespace {

const bool environmentSet = [] {
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    // Made before, so removed after, the logger's own statics.
    static cxtest::TempDir caches;
    ::setenv("XDG_CACHE_HOME", caches.path().c_str(), 1);
    return true;
}();

}  // namespace

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

SharedLoggerScope::SharedLoggerScope() {
    (void)environmentSet;
    dispatch::testing::drainMainQueue();
    m_previous = vexo::Logger::shared();
    m_logger = std::make_shared<vexo::Logger>(
        vexo::Bundle::main(),
        std::make_shared<vexo::VexoLogFileManager>(vexo::Bundle::main(), "", m_folder.path()),
        vexo::defaultFileVexoLogLevel(), vexo::defaultConsoleVexoLogLevel());
    vexo::Logger::setShared(m_logger);
    // The new logger's own announcement is not what a test looks at.
    m_seen = writtenLines().size();
}

SharedLoggerScope::~SharedLoggerScope() {
    dispatch::testing::drainMainQueue();
    vexo::drainLogs();
    vexo::Logger::setShared(m_previous);
}

std::vector<std::string> SharedLoggerScope::writtenLines() {
    dispatch::testing::drainMainQueue();
    vexo::drainLogs();
    std::vector<std::string> all;
    for (const auto& name : fileNames(m_folder.path())) {
        for (auto& line : lines(m_folder.path() / name)) {
            all.push_back(std::move(line));
        }
    }
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, all.size())));
    return all;
}

}  // namespace vexotest
