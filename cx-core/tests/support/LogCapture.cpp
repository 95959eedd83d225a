#include "support/LogCapture.h"

#include <stdexcept>

namespace cxtest {

LogCapture::LogCapture(std::set<std::string> categories, cxlog::Level level,
                       cxlog::LoggingPolicy policy)
    : m_file(m_dir.path() / "core.txt") {
    if (!cxlog::initialize(false, m_file, categories, level, level, policy)) {
        throw std::runtime_error("logging did not start");
    }
}

LogCapture::~LogCapture() {
    cxlog::shutdown();
}

std::string LogCapture::text() {
    cxlog::shutdown();
    return readFile(m_file);
}

}  // namespace cxtest
