#pragma once

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "rx/Observable.h"

namespace rx {

namespace detail {

// zip(): the sources' n-th values together; completion once every source has completed; the
// first error ends it, which disposes the other sources.
template <class... Ts>
class Zip final : public Disposer, public std::enable_shared_from_this<Zip<Ts...>> {
public:
    using Tuple = std::tuple<Ts...>;

    explicit Zip(Observer<Tuple> down) : m_down(std::move(down)) {}

    void subscribe(const Observable<Ts>&... sources) {
        subscribeAll(std::index_sequence_for<Ts...>{}, sources...);
    }

    void dispose() override { m_held.dispose(); }

private:
    template <std::size_t... I>
    void subscribeAll(std::index_sequence<I...>, const Observable<Ts>&... sources) {
        (subscribeOne<I>(sources), ...);
    }

    template <std::size_t I, class U>
    void subscribeOne(const Observable<U>& source) {
        if (m_held.isDisposed()) {
            return;  // an earlier source has already failed
        }
        auto self = this->shared_from_this();
        m_held.add(source.subscribe([self](const U& v) { self->template value<I>(v); },
                                    [self](Error e) {
                                        self->m_down.onError(e);
                                        self->dispose();
                                    },
                                    [self] { self->completed(I); }));
    }

    template <std::size_t I, class U>
    void value(const U& v) {
        std::optional<Tuple> ready;
        {
            std::lock_guard lock(m_mutex);
            std::get<I>(m_buffers).push_back(v);
            if (allBuffered(std::index_sequence_for<Ts...>{})) {
                ready.emplace(takeFronts(std::index_sequence_for<Ts...>{}));
            }
        }
        if (ready) {
            m_down.onNext(*ready);
        }
    }

    void completed(std::size_t index) {
        bool all = true;
        {
            std::lock_guard lock(m_mutex);
            m_completed[index] = true;
            for (bool done : m_completed) {
                all = all && done;
            }
        }
        if (all) {
            m_down.onCompleted();
        }
    }

    template <std::size_t... I>
    bool allBuffered(std::index_sequence<I...>) const {
        return (!std::get<I>(m_buffers).empty() && ...);
    }

    template <std::size_t... I>
    Tuple takeFronts(std::index_sequence<I...>) {
        Tuple tuple(std::move(std::get<I>(m_buffers).front())...);
        (std::get<I>(m_buffers).pop_front(), ...);
        return tuple;
    }

    const Observer<Tuple> m_down;
    std::mutex m_mutex;
    std::tuple<std::deque<Ts>...> m_buffers;
    std::array<bool, sizeof...(Ts)> m_completed{};
    CompositeDisposer m_held;
};

}  // namespace detail

// The sources' n-th values as one tuple; for single-value sources: one tuple once all have
// emitted, completion once all have completed, and the first error ends it and disposes the rest.
template <class... Ts>
Observable<std::tuple<Ts...>> zip(Observable<Ts>... sources) {
    return Observable<std::tuple<Ts...>>::create([sources...](Observer<std::tuple<Ts...>> down) {
        auto zip = std::make_shared<detail::Zip<Ts...>>(down);
        zip->subscribe(sources...);
        return Disposable(std::static_pointer_cast<detail::Disposer>(zip));
    });
}

}  // namespace rx
