/*
 * Runs check on a thread of its own and counts the checks in a row that found neither an access
 * nor an open file; enough of them call the unmount callback. The access flag is shared with the
 * code that sets it to 1, while m_mutex guards m_stop. The destructor sets m_stop, wakes the wait
 * and joins, so a check in progress finishes first.
 */
#include "internal/process/IdleMonitor.h"

#include <algorithm>
#include <ctime>

#include "internal/tlog/Log.h"

namespace cryptfs::process {

IdleMonitor::IdleMonitor(std::chrono::nanoseconds idle, std::atomic<uint32_t>& accessedSinceLastCheck,
                         OpenFiles openFiles, Unmount unmount, std::string mountPoint)
    : m_interval(std::min<std::chrono::nanoseconds>(idle / 4, std::chrono::minutes(2))),
      m_idleChecks(0),
      m_accessed(accessedSinceLastCheck),
      m_openFiles(std::move(openFiles)),
      m_unmount(std::move(unmount)),
      m_mountPoint(std::move(mountPoint))
{
    if (m_interval.count() <= 0)
        m_interval = std::chrono::nanoseconds(1);
    // Rounds up: 9 minutes idle gives the 2 minute cap and 5 checks, 1 minute gives 15 seconds and
    // 4 checks.
    m_idleChecks = (idle.count() + m_interval.count() - 1) / m_interval.count();
}

IdleMonitor::~IdleMonitor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void IdleMonitor::start()
{
    m_thread = std::thread([this] { run(); });
}

bool IdleMonitor::check()
{
    uint32_t one = 1;
    // Reads and clears the flag in one atomic step, so an access right after it counts for the
    // next check.
    const bool recentAccess = m_accessed.compare_exchange_strong(one, 0);
    const size_t open = m_openFiles();
    if (recentAccess || open > 0)
        m_idleCount = 0;
    else
        ++m_idleCount;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[64] = {};
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S %z", ::localtime_r(&now, &local));
    tlog::debugLog.Printf("Checking for idle (recentAccess = {}, open = {}): {}", recentAccess, open, when);
    // The count is not reset by the callback: with 5 checks needed it is called at 5, and again at
    // 10 if the idleness lasts.
    if (m_idleCount > 0 && m_idleCount % m_idleChecks == 0) {
        tlog::infoLog.Printf("Filesystem idle; unmounting: {}", m_mountPoint);
        m_unmount();
        return true;
    }
    return false;
}

void IdleMonitor::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        lock.unlock();
        check();
        lock.lock();
        m_cv.wait_for(lock, m_interval, [this] { return m_stop; });
    }
}

}  // namespace cryptfs::process
