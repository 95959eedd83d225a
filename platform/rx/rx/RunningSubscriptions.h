#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "rx/Disposable.h"
#include "rx/Observable.h"

namespace rx {

// Subscriptions that end on their own, held only while they run: each is disposed and let go
// once it ends, so an owner that starts one per run or attempt keeps no trail of ended ones.
// dispose() ends every one still running, as replacing a dispose bag does; so does the
// destructor. Safe from any thread.
class RunningSubscriptions {
public:
    // Tells that the subscription has ended (its last event came). Any thread, more than once,
    // also once the holder is gone.
    using Ended = std::function<void()>;

    RunningSubscriptions();
    ~RunningSubscriptions();
    RunningSubscriptions(const RunningSubscriptions&) = delete;
    RunningSubscriptions& operator=(const RunningSubscriptions&) = delete;

    // Holds the subscription that `subscribe` makes and returns until it calls its Ended, which
    // it may do before it returns.
    void add(const std::function<Disposable(const Ended& ended)>& subscribe);
    // Subscribes to `stream`, held until its error or its completion has been handled.
    template <class T>
    void subscribe(const Observable<T>& stream,
                   std::type_identity_t<std::function<void(const T&)>> onNext,
                   std::function<void(Error)> onError = {},
                   std::function<void()> onCompleted = {}) {
        add([&](const Ended& ended) {
            return stream.subscribe(
                std::move(onNext),
                [onError = std::move(onError), ended](Error error) {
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
                });
        });
    }
    // Disposes every subscription held now; those added later are held again.
    void dispose();
    // The subscriptions held now.
    std::size_t size() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace rx
