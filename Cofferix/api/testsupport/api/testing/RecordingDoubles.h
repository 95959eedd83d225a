#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "VexoLogger/Logger.h"
#include "api/CrashReporting.h"
#include "api/UserAPIStateListenerService.h"

namespace apitest {

// A listener that counts the times the session was ended.
class RecordingListener final : public QObject,
                                public cofferix::UserAPIStateListenerServiceDelegate {
public:
    void renewTokenMissing() override { ++m_calls; }
    int calls() const { return m_calls; }

private:
    std::atomic<int> m_calls = 0;
};

// Keeps every error it is told about.
class RecordingCrashReporter final : public cofferix::CrashReporting {
public:
    void notify(const cofferix::CommonError& error) override;
    std::vector<cofferix::CommonError> errors() const;

private:
    mutable std::mutex m_mutex;
    std::vector<cofferix::CommonError> m_errors;
};

// A logger over a folder of its own, whose lines the test reads.
class LogCapture {
public:
    LogCapture();
    vexo::Logger& logger() { return m_logger; }
    // Every line written so far.
    std::vector<std::string> lines() const;
    std::size_t count(const std::string& text) const;

private:
    QTemporaryDir m_folder;
    vexo::Logger m_logger;
};

}  // namespace apitest
