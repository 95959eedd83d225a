/*
 * Keeps one time point behind a mutex, so a test can advance it while other threads call now().
 * The default start is fixed, which makes runs repeatable.
 */
#pragma once

#include <chrono>
#include <mutex>

#include "sync/Clock.h"

namespace cxsync::test {

// A wall clock that moves only when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::chrono::system_clock::time_point start =
                           std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)))
        : m_now(start) {}

    std::chrono::system_clock::time_point now() const override {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void advance(std::chrono::system_clock::duration step) {
        std::lock_guard lock(m_mutex);
        m_now += step;
    }

private:
    // Mutable because now() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::chrono::system_clock::time_point m_now;
};

}  // namespace cxsync::test
