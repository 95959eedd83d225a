/*
 * Disposal state sits behind a mutex, but actions and held subscriptions are run only after it is
 * released, since they may call back into the same object. A key is reserved before subscribing
 * and attached afterwards, so a subscription may end in between.
 */
#include "rx/detail/Disposers.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace rx {

Disposable::Disposable(std::function<void()> onDispose)
    : m_target(std::make_shared<detail::ActionDisposer>(std::move(onDispose))) {}

}  // namespace rx

namespace rx::detail {

void ActionDisposer::dispose() {
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        // Taking the action out under the lock makes it run once: a second dispose() finds null.
        action = std::exchange(m_action, nullptr);
    }
    if (action) {
        action();
    }
}

CompositeDisposer::Key CompositeDisposer::reserve() {
    std::lock_guard lock(m_mutex);
    return m_next++;
}

void CompositeDisposer::attach(Key key, Disposable disposable) {
    std::unique_lock lock(m_mutex);
    // The subscription ended before its handle arrived, so the handle is dropped without being
    // disposed.
    if (m_removedEarly.erase(key) != 0) {
        return;
    }
    if (m_disposed) {
        lock.unlock();
        disposable.dispose();
        return;
    }
    m_held.emplace(key, std::move(disposable));
}

void CompositeDisposer::remove(Key key) {
    // Declared before the lock, so it is destroyed after the mutex is released.
    Disposable ended;
    std::lock_guard lock(m_mutex);
    if (auto it = m_held.find(key); it != m_held.end()) {
        ended = std::move(it->second);
        m_held.erase(it);
    } else if (!m_disposed) {
        m_removedEarly.insert(key);
    }
}

bool CompositeDisposer::isDisposed() const {
    std::lock_guard lock(m_mutex);
    return m_disposed;
}

void CompositeDisposer::dispose() {
    std::map<Key, Disposable> held;
    {
        std::lock_guard lock(m_mutex);
        m_disposed = true;
        held = std::exchange(m_held, {});
        m_removedEarly.clear();
    }
    for (const auto& [key, disposable] : held) {
        disposable.dispose();
    }
}

void fail(const char* message) noexcept {
    std::fprintf(stderr, "rx: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace rx::detail
