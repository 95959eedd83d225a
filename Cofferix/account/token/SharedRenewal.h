#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "rx/Observable.h"

namespace cofferix {

// One renewal request shared by every caller that took its stream: the request starts with the
// first subscriber, and its end reaches each subscriber, including one that subscribes only after
// the end, which gets that end at once. So a caller that took the stream just before the token
// came neither waits for ever nor sends a second request.
class SharedRenewal final : public std::enable_shared_from_this<SharedRenewal> {
public:
    // `onEnd` runs once the request has ended, before any subscriber hears of it, or when the
    // last subscriber leaves before that (the request is then cancelled, and a later subscriber
    // starts it again).
    static rx::Observable<QString> stream(rx::Observable<QString> request,
                                          std::function<void()> onEnd);

private:
    SharedRenewal(rx::Observable<QString> request, std::function<void()> onEnd)
        : m_request(std::move(request)), m_onEnd(std::move(onEnd)) {}

    struct Outcome {
        std::optional<QString> token;  // none: the error, or a completion without a token
        rx::Error error;
    };

    rx::Disposable subscribe(const rx::Observer<QString>& down);
    void start(std::uint64_t run);
    void end(const Outcome& outcome);
    void leave(std::uint64_t key);
    static void deliver(const rx::Observer<QString>& down, const Outcome& outcome);

    const rx::Observable<QString> m_request;
    const std::function<void()> m_onEnd;

    std::mutex m_mutex;
    std::map<std::uint64_t, rx::Observer<QString>> m_observers;
    std::uint64_t m_nextKey = 0;
    std::optional<Outcome> m_outcome;
    // The running request's number (0: none) and its subscription, once it has one.
    std::uint64_t m_run = 0;
    std::uint64_t m_runs = 0;
    rx::Disposable m_upstream;
};

}  // namespace cofferix
