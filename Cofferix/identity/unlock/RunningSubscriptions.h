#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "rx/Observable.h"
#include "rx/detail/Disposers.h"

namespace cofferix {

// The subscriptions of repeated attempts (unlocks, set-ups): each is held only while its stream
// runs and is let go when it ends, so attempts do not pile up; those still running are disposed
// with the holder. Safe from any thread; handlers run as the stream delivers them.
class RunningSubscriptions {
public:
    RunningSubscriptions() = default;
    ~RunningSubscriptions();
    RunningSubscriptions(const RunningSubscriptions&) = delete;
    RunningSubscriptions& operator=(const RunningSubscriptions&) = delete;

    template <class T>
    void subscribe(const rx::Observable<T>& stream,
                   std::type_identity_t<std::function<void(const T&)>> onNext,
                   std::function<void(rx::Error)> onError = {},
                   std::function<void()> onCompleted = {}) {
        const auto key = m_state->held.reserve();
        ++m_state->running;
        const std::weak_ptr<State> weak = m_state;
        const auto ended = [weak, key] {
            if (const auto state = weak.lock()) {
                --state->running;
                state->held.remove(key);
            }
        };
        m_state->held.attach(key, stream.subscribe(
                                      std::move(onNext),
                                      [onError = std::move(onError), ended](rx::Error error) {
                                          if (onError) {
                                              onError(error);
                                          }
                                          ended();
                                      },
                                      [onCompleted = std::move(onCompleted), ended] {
                                          if (onCompleted) {
                                              onCompleted();
                                          }
                                          ended();
                                      }));
    }

    // The subscriptions that have not ended yet.
    std::size_t size() const { return m_state->running; }

private:
    struct State {
        rx::detail::CompositeDisposer held;
        std::atomic<std::size_t> running{0};
    };

    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace cofferix
