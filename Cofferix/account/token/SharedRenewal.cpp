/*
 * Turns a request into a stream that runs it once for all its subscribers. The first subscriber
 * starts a numbered run, `end` keeps the outcome and hands it out, and `leave` cancels the run
 * when nobody is left. One mutex guards the state, but the request, `m_onEnd` and the observers
 * are called outside it, since they may call back in.
 */
#include "account/token/SharedRenewal.h"

#include <vector>

namespace cofferix {

rx::Observable<QString> SharedRenewal::stream(rx::Observable<QString> request,
                                              std::function<void()> onEnd) {
    // The object must be owned by a shared_ptr, as `weak_from_this` is used later; the private
    // constructor rules out std::make_shared.
    const std::shared_ptr<SharedRenewal> shared(
        new SharedRenewal(std::move(request), std::move(onEnd)));
    return rx::Observable<QString>::create(
        [shared](rx::Observer<QString> down) { return shared->subscribe(down); });
}

rx::Disposable SharedRenewal::subscribe(const rx::Observer<QString>& down) {
    std::unique_lock lock(m_mutex);
    if (m_outcome) {
        const Outcome outcome = *m_outcome;
        lock.unlock();
        deliver(down, outcome);
        return {};
    }
    const std::uint64_t key = m_nextKey++;
    // Registered before the request starts, so that an end arriving inside `start` reaches this
    // subscriber too.
    m_observers.emplace(key, down);
    std::uint64_t run = 0;
    if (m_run == 0) {
        run = m_run = ++m_runs;
    }
    lock.unlock();
    if (run != 0) {
        // Outside the lock: the request may end inside subscribe().
        start(run);
    }
    return rx::Disposable([weak = weak_from_this(), key] {
        if (const auto self = weak.lock()) {
            self->leave(key);
        }
    });
}

void SharedRenewal::start(std::uint64_t run) {
    const std::weak_ptr<SharedRenewal> weak = weak_from_this();
    // The callbacks hold weak pointers: a strong one would form a cycle through `m_upstream`.
    const rx::Disposable upstream = m_request.subscribe(
        [weak](const QString& token) {
            if (const auto self = weak.lock()) {
                self->end(Outcome{token, nullptr});
            }
        },
        [weak](rx::Error error) {
            if (const auto self = weak.lock()) {
                self->end(Outcome{std::nullopt, error});
            }
        },
        [weak] {
            if (const auto self = weak.lock()) {
                self->end(Outcome{std::nullopt, nullptr});
            }
        });
    std::unique_lock lock(m_mutex);
    // If run 1 was cancelled while starting and run 2 has begun, `m_run` is 2, so run 1 drops its
    // own subscription instead of overwriting the newer one.
    if (m_run == run && !m_outcome) {
        m_upstream = upstream;
        return;
    }
    // Ended, or cancelled by the last subscriber's leaving, while it started.
    lock.unlock();
    upstream.dispose();
}

void SharedRenewal::end(const Outcome& outcome) {
    std::vector<rx::Observer<QString>> observers;
    {
        std::lock_guard lock(m_mutex);
        // The first end counts: the completion after the token changes nothing.
        if (m_outcome) {
            return;
        }
        m_outcome = outcome;
        m_upstream = {};
        for (const auto& [key, observer] : m_observers) {
            observers.push_back(observer);
        }
        m_observers.clear();
    }
    m_onEnd();
    for (const auto& observer : observers) {
        deliver(observer, outcome);
    }
}

void SharedRenewal::leave(std::uint64_t key) {
    rx::Disposable upstream;
    {
        std::lock_guard lock(m_mutex);
        if (m_observers.erase(key) == 0 || !m_observers.empty() || m_outcome) {
            return;
        }
        // May still be empty when the run is only just starting; `start` then finds `m_run`
        // changed and disposes of the subscription itself.
        upstream = m_upstream;
        m_upstream = {};
        m_run = 0;
    }
    upstream.dispose();
    m_onEnd();
}

void SharedRenewal::deliver(const rx::Observer<QString>& down, const Outcome& outcome) {
    if (outcome.token) {
        down.onNext(*outcome.token);
        down.onCompleted();
    } else if (outcome.error) {
        down.onError(outcome.error);
    } else {
        down.onCompleted();
    }
}

}  // namespace cofferix
