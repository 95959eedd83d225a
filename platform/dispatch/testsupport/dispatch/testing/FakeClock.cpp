/*
 * Steps fake time from one due time to the next and has the client concerned run its work at each
 * stop. Clients register through attach() and detach() under the mutex, while the time itself is
 * atomic and can be read without it.
 */
#include "dispatch/testing/FakeClock.h"

#include <algorithm>

namespace dispatch::testing {

TimePoint FakeClock::now() const {
    return TimePoint(Duration(m_now.load()));
}

void FakeClock::attach(ClockClient& client) {
    std::lock_guard lock(m_mutex);
    m_clients.push_back(&client);
}

void FakeClock::detach(ClockClient& client) {
    std::lock_guard lock(m_mutex);
    std::erase(m_clients, &client);
}

void FakeClock::advance(Duration by) {
    const TimePoint target = now() + by;
    for (;;) {
        // Copied so that the mutex is free while clients are called; work run by runDue() can then
        // use the clock. The list and due times are read afresh each round, as a tick may schedule
        // another before target.
        std::vector<ClockClient*> clients;
        {
            std::lock_guard lock(m_mutex);
            clients = m_clients;
        }
        ClockClient* next = nullptr;
        TimePoint nextDue = target;
        for (auto* client : clients) {
            if (const auto due = client->nextDue(); due && *due <= nextDue) {
                // On equal due times the client attached first wins.
                if (next == nullptr || *due < nextDue) {
                    next = client;
                    nextDue = *due;
                }
            }
        }
        if (next == nullptr) {
            break;
        }
        // Work already overdue runs at the present time; the clock never steps back for it.
        m_now.store(std::max(now(), nextDue).time_since_epoch().count());
        next->runDue();
    }
    m_now.store(target.time_since_epoch().count());
}

}  // namespace dispatch::testing
