#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "cxlog/Log.h"
#include "support/TempDir.h"

namespace cxtest {

// Sets up the core log into a file of a temporary folder; text() shuts logging down and returns
// everything written.
class LogCapture {
public:
    explicit LogCapture(std::set<std::string> categories = {"cxexception"},
                        cxlog::Level level = cxlog::Level::trace,
                        cxlog::LoggingPolicy policy = cxlog::LoggingPolicy::asynchronous);
    ~LogCapture();

    const std::filesystem::path& file() const { return m_file; }
    const std::filesystem::path& folder() const { return m_dir.path(); }
    std::string text();

private:
    TempDir m_dir;
    std::filesystem::path m_file;
};

}  // namespace cxtest
