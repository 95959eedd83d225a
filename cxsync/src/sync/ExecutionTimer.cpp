#include "sync/ExecutionTimer.h"

#include <utility>

#include "cxlog/Log.h"

namespace cxsync {

namespace {
constexpr std::string_view kTimerLog = "timer";
}

ExecutionTimer::ExecutionTimer(std::optional<std::string> name, const Clock& clock)
    : m_name(std::move(name)),
      m_clock(clock),
      m_start(std::chrono::time_point_cast<std::chrono::microseconds>(clock.now())) {
    if (m_name) {
        cxlog::log(cxlog::Level::info, kTimerLog, "Start of {}", *m_name);
    }
}

ExecutionTimer::~ExecutionTimer() {
    if (m_name) {
        cxlog::log(cxlog::Level::info, kTimerLog, "End of {}. Time: {} ms", *m_name,
                   getElapsedMS());
    }
}

std::int64_t ExecutionTimer::elapsedMicroseconds() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now() - m_start).count();
}

std::int64_t ExecutionTimer::getElapsedMS() const {
    return elapsedMicroseconds() / 1000;
}

std::int64_t ExecutionTimer::getElapsedSeconds() const {
    return elapsedMicroseconds() / 1000000;
}

}  // namespace cxsync
