#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "api/records/LogSink.h"

namespace api::testing {

// Captures the records' log lines for the life of the object, then restores the default sink.
class LogCapture {
public:
    LogCapture() {
        setLogSink([this](std::string_view line) {
            const std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~LogCapture() { setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace api::testing
