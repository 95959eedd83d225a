/*
 * Reads the counts that finished calls leave behind, at once or by waiting up to 20 seconds, after
 * which the wait returns false if they fall short.
 */
#include "core/testing/CountingCore.h"

#include <chrono>

namespace coretest {

bool CountingCore::waitForCalls(const std::string& operation, int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20),
                              [&] { return m_calls[operation] >= count; });
}

int CountingCore::calls(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

}  // namespace coretest
