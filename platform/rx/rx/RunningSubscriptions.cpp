/*
 * Tracks each subscription by a key from the start of add() until its Ended call. The key sits in
 * subscribing while the callback runs; hold() then stores the subscription in running, or disposes
 * it if end() came first. One mutex guards the tables, and disposals happen outside it, since
 * disposing can call back into end().
 */
#include "rx/RunningSubscriptions.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace rx {

struct RunningSubscriptions::State {
    using Key = std::uint64_t;

    // The subscription of `key` has ended: disposed now, or as soon as it is handed over.
    void end(Key key) {
        Disposable ended;
        {
            const std::lock_guard lock(mutex);
            const auto held = running.find(key);
            if (held == running.end()) {
                if (subscribing.contains(key)) {
                    // With key 0 and a stream that completes inside subscribe, end(0) finds
                    // nothing in running and notes 0 here; hold(0) then removes it and disposes
                    // the subscription instead of storing it.
                    endedEarly.insert(key);
                }
                return;
            }
            ended = std::move(held->second);
            running.erase(held);
        }
        ended.dispose();
    }

    void hold(Key key, Disposable subscription) {
        {
            const std::lock_guard lock(mutex);
            subscribing.erase(key);
            if (endedEarly.erase(key) == 0) {
                running.emplace(key, std::move(subscription));
                return;
            }
        }
        subscription.dispose();
    }

    mutable std::mutex mutex;
    Key next = 0;
    std::map<Key, Disposable> running;
    // Keys handed out whose subscription has not come back yet, and those of them already ended.
    std::set<Key> subscribing;
    std::set<Key> endedEarly;
};

RunningSubscriptions::RunningSubscriptions() : m_state(std::make_shared<State>()) {}

RunningSubscriptions::~RunningSubscriptions() {
    dispose();
}

void RunningSubscriptions::add(const std::function<Disposable(const Ended& ended)>& subscribe) {
    State::Key key = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        key = m_state->next++;
        m_state->subscribing.insert(key);
    }
    // Weak, because a subscription kept in the state may own this callback, and a strong pointer
    // would close an ownership cycle.
    const std::weak_ptr<State> weak = m_state;
    m_state->hold(key, subscribe([weak, key] {
                      if (const auto state = weak.lock()) {
                          state->end(key);
                      }
                  }));
}

void RunningSubscriptions::dispose() {
    std::map<State::Key, Disposable> running;
    {
        const std::lock_guard lock(m_state->mutex);
        // Emptied first, so an Ended call made during the loop finds no key and returns.
        running.swap(m_state->running);
    }
    for (const auto& [key, subscription] : running) {
        subscription.dispose();
    }
}

std::size_t RunningSubscriptions::size() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->running.size();
}

}  // namespace rx
