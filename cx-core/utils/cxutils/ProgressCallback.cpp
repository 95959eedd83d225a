#include "cxutils/ProgressCallback.h"

#include <utility>

namespace cxcore::utils {

ProgressCallback::ProgressCallback(std::string path, std::string nodeId,
                                   std::uint64_t fileSizeBytes, ActionType action,
                                   std::shared_ptr<ProgressListener> listener, Clock clock)
    : m_path(std::move(path)),
      m_nodeId(std::move(nodeId)),
      m_fileSizeBytes(fileSizeBytes),
      m_action(action),
      m_listener(std::move(listener)),
      m_clock(std::move(clock)),
      m_nextReportTime(m_clock()) {}

ProgressReport ProgressCallback::report(double percent) const {
    return ProgressReport(m_path, m_nodeId, static_cast<std::int64_t>(m_fileSizeBytes), percent,
                          m_action);
}

void ProgressCallback::operator()(double fraction) {
    if (m_completed) {
        return;
    }
    if (fraction >= 1.0) {
        m_listener->onComplete(report(100.0));
        m_completed = true;
        return;
    }
    if (m_nextReportTime >= m_clock()) {
        return;
    }
    m_listener->onReport(report(fraction * 100.0));
    m_nextReportTime = m_clock() + std::chrono::seconds(1);
}

}  // namespace cxcore::utils
