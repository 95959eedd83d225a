/*
 * Passes progress from a copying thread to a window's sink, guarded by a mutex, and a cancel
 * request back through an atomic flag that is not reset.
 */
#include "browser/actions/ProgressRelay.h"

namespace cofferix {

LoaderPresenting::OnProgress ProgressRelay::onProgress() {
    return [self = shared_from_this()](LoaderPresenting::ProgressSink sink) {
        const std::lock_guard lock(self->m_mutex);
        self->m_sink = std::move(sink);
    };
}

std::function<void()> ProgressRelay::onCancel() {
    return [self = shared_from_this()] { self->m_cancelled.store(true); };
}

void ProgressRelay::report(double bytes) const {
    LoaderPresenting::ProgressSink sink;
    {
        const std::lock_guard lock(m_mutex);
        // Copied so that the sink runs without the lock; reports made before a sink is stored are
        // dropped.
        sink = m_sink;
    }
    if (sink) {
        sink(bytes);
    }
}

}  // namespace cofferix
