#pragma once

#include <string>
#include <vector>

#include "VexoLogger/Logger.h"
#include "support/TempDir.h"

namespace nettest {

// A logger over a folder of its own, whose lines the test can read.
class TestLogger {
public:
    TestLogger();

    vexo::Logger& logger() { return m_logger; }
    // Every line written so far (the logs are drained first).
    std::vector<std::string> lines() const;
    // How many lines hold the text.
    std::size_t count(const std::string& text) const;

private:
    cxtest::TempDir m_folder;
    vexo::Logger m_logger;
};

}  // namespace nettest
