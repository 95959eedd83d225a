#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "sync/Clock.h"

namespace cxsync {

// A named stopwatch for one scope: logs "Start of <name>" when made and "End of <name>. Time:
// <n> ms" when it goes, both at info level in category "timer". Without a name it logs nothing.
// The clock must outlive the timer. Not shared between threads.
class ExecutionTimer {
public:
    explicit ExecutionTimer(std::optional<std::string> name = std::nullopt,
                            const Clock& clock = systemClock());
    virtual ~ExecutionTimer();
    ExecutionTimer(const ExecutionTimer&) = delete;
    ExecutionTimer& operator=(const ExecutionTimer&) = delete;

    // Whole milliseconds and seconds since the start, the remainder dropped.
    std::int64_t getElapsedMS() const;
    std::int64_t getElapsedSeconds() const;

private:
    std::int64_t elapsedMicroseconds() const;

    std::optional<std::string> m_name;
    const Clock& m_clock;
    std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds> m_start;
};

}  // namespace cxsync
