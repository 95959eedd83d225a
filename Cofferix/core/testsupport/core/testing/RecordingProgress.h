#pragma once

#include <mutex>
#include <vector>

#include "core/SyncProgressListenerProtocol.h"

namespace coretest {

// A sync listener that keeps the percentages it is given, from any thread.
class RecordingProgress final : public cofferix::SyncProgressListenerProtocol {
public:
    void syncProgressChanged(std::int64_t progress) override {
        std::lock_guard lock(m_mutex);
        m_values.push_back(progress);
    }
    std::vector<std::int64_t> values() const {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::int64_t> m_values;
};

}  // namespace coretest
