/*
 * These are the locked decisions behind switching to a newest inner stream and behind counting
 * open merged streams. Each inner stream carries the generation it was started with, and calls
 * with an older one are ignored.
 */
#include "rx/Observable.h"

namespace rx::detail {

Latest::Generation Latest::next() {
    Disposable replaced;
    Generation generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_innerRunning = true;
        replaced = std::exchange(m_inner, {});
    }
    // Done after unlocking, because disposing can run code that calls back here.
    replaced.dispose();
    return generation;
}

void Latest::setInner(Generation generation, Disposable inner) {
    std::unique_lock lock(m_mutex);
    // A newer next() or a dispose() may come while the inner stream is being subscribed. With
    // generation now 2, setInner(1, d) disposes d instead of storing it.
    if (m_disposed || generation != m_generation) {
        lock.unlock();
        inner.dispose();
        return;
    }
    m_inner = std::move(inner);
}

bool Latest::isCurrent(Generation generation) const {
    std::lock_guard lock(m_mutex);
    return !m_disposed && generation == m_generation;
}

bool Latest::innerCompleted(Generation generation) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        return false;
    }
    m_innerRunning = false;
    // True means both sides are done, so the caller may complete.
    return !m_outerRunning;
}

bool Latest::outerCompleted() {
    std::lock_guard lock(m_mutex);
    m_outerRunning = false;
    return !m_innerRunning;
}

void Latest::dispose() {
    Disposable inner;
    {
        std::lock_guard lock(m_mutex);
        m_disposed = true;
        inner = std::exchange(m_inner, {});
    }
    m_outer.dispose();
    inner.dispose();
}

CompositeDisposer::Key Merge::open() {
    std::lock_guard lock(m_mutex);
    ++m_open;
    return m_running.reserve();
}

bool Merge::close(CompositeDisposer::Key key) {
    m_running.remove(key);
    std::lock_guard lock(m_mutex);
    return --m_open == 0;
}

}  // namespace rx::detail
