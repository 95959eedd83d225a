#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cryptfs::process {

// Unmounts a volume that has seen no access and had no open file for its idle time. Checks a
// quarter of the idle time apart (at most every 2 minutes). Stops with its mount: the
// destructor ends the checking thread.
class IdleMonitor {
public:
    using OpenFiles = std::function<size_t()>;
    using Unmount = std::function<void()>;

    // Computes the schedule only; start() begins the checks on a thread of their own.
    IdleMonitor(std::chrono::nanoseconds idle, std::atomic<uint32_t>& accessedSinceLastCheck,
                OpenFiles openFiles, Unmount unmount, std::string mountPoint);
    ~IdleMonitor();
    IdleMonitor(const IdleMonitor&) = delete;
    IdleMonitor& operator=(const IdleMonitor&) = delete;

    void start();
    // One check; true when it unmounted.
    bool check();

    [[nodiscard]] std::chrono::nanoseconds interval() const { return m_interval; }
    [[nodiscard]] int64_t idleChecks() const { return m_idleChecks; }

private:
    void run();

    std::chrono::nanoseconds m_interval;
    int64_t m_idleChecks;
    std::atomic<uint32_t>& m_accessed;
    OpenFiles m_openFiles;
    Unmount m_unmount;
    std::string m_mountPoint;
    int64_t m_idleCount = 0;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace cryptfs::process
