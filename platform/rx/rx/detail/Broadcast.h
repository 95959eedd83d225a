#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rx/Observer.h"

namespace rx::detail {

// The observers of a subject or of a shared stream. Every event goes to the observers present
// when it is emitted; the end is kept, and an observer added after it gets it at once.
template <class T>
class Broadcast : public std::enable_shared_from_this<Broadcast<T>> {
public:
    using Key = std::uint64_t;

    // For a broadcast owned by a shared_ptr: adds the observer; disposing removes it.
    Disposable join(const Observer<T>& observer) {
        const auto key = add(observer);
        if (!key) {
            return {};
        }
        return Disposable([weak = this->weak_from_this(), key = *key] {
            if (auto self = weak.lock()) {
                self->remove(key);
            }
        });
    }

    // The observer's key, or none when the broadcast has ended (the observer then got the end).
    std::optional<Key> add(const Observer<T>& observer) {
        std::unique_lock lock(m_mutex);
        if (m_end) {
            Event<T> end = *m_end;
            lock.unlock();
            deliver(observer, end);
            return std::nullopt;
        }
        const Key key = m_next++;
        m_observers.emplace(key, observer);
        return key;
    }

    // The number of observers left.
    std::size_t remove(Key key) {
        std::lock_guard lock(m_mutex);
        m_observers.erase(key);
        return m_observers.size();
    }

    void publish(const Event<T>& event) {
        std::vector<Observer<T>> observers;
        {
            std::lock_guard lock(m_mutex);
            if (m_end) {
                return;
            }
            observers.reserve(m_observers.size());
            for (const auto& [key, observer] : m_observers) {
                observers.push_back(observer);
            }
            if (isEnd(event)) {
                m_end = event;
                m_observers.clear();
            }
        }
        for (const auto& observer : observers) {
            deliver(observer, event);
        }
    }

private:
    std::mutex m_mutex;
    std::map<Key, Observer<T>> m_observers;
    std::optional<Event<T>> m_end;
    Key m_next = 0;
};

}  // namespace rx::detail
