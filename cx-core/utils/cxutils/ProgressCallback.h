#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cxrecords/ProgressReport.h"
#include "cxutils/ProgressListener.h"

namespace cxcore::utils {

// Feeds one file transfer's progress (the fraction done) to the application's listener: an
// intermediate report at most once a second, counted from the end of the previous report, and
// the final report once, never held back. Later calls after the final one do nothing.
// Called on the transfer's thread; one instance per transfer, not shared.
class ProgressCallback {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` reads the monotonic clock; tests pass their own.
    ProgressCallback(std::string path, std::string nodeId, std::uint64_t fileSizeBytes,
                     ActionType action, std::shared_ptr<ProgressListener> listener,
                     Clock clock = std::chrono::steady_clock::now);

    void operator()(double fraction);

private:
    ProgressReport report(double percent) const;

    std::string m_path;
    std::string m_nodeId;
    std::uint64_t m_fileSizeBytes;
    ActionType m_action;
    std::shared_ptr<ProgressListener> m_listener;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_nextReportTime;
    bool m_completed = false;
};

}  // namespace cxcore::utils
