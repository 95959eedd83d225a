#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "rx/Disposable.h"
#include "rx/Event.h"
#include "rx/Observer.h"
#include "rx/Scheduler.h"
#include "rx/detail/Disposers.h"

namespace rx {

namespace detail {

template <class T>
class Share;

// observeOn(): events wait in order and one task at a time delivers them on the scheduler, so
// order holds on a concurrent scheduler too.
template <class T>
class ObserveOn final : public std::enable_shared_from_this<ObserveOn<T>> {
public:
    ObserveOn(Scheduler scheduler, Observer<T> down)
        : m_scheduler(std::move(scheduler)), m_down(std::move(down)) {}

    void push(Event<T> event) {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
            if (std::exchange(m_scheduled, true)) {
                return;
            }
        }
        m_scheduler.schedule([self = this->shared_from_this()] { self->drain(); });
    }

private:
    void drain() {
        std::unique_lock lock(m_mutex);
        while (!m_events.empty()) {
            Event<T> event = std::move(m_events.front());
            m_events.pop_front();
            lock.unlock();
            deliver(m_down, event);  // dropped by the observer once disposed
            lock.lock();
        }
        m_scheduled = false;
    }

    const Scheduler m_scheduler;
    const Observer<T> m_down;
    std::mutex m_mutex;
    std::deque<Event<T>> m_events;
    bool m_scheduled = false;
};

// flatMapLatest(): the inner stream of the newest outer value; the stream ends once the outer
// one and the current inner one have completed.
class Latest final : public Disposer {
public:
    using Generation = std::uint64_t;

    void setOuter(Disposable outer) { m_outer.add(std::move(outer)); }
    // A new inner stream replaces the running one, which is disposed.
    Generation next();
    // Keeps the inner subscription unless a newer one already replaced it.
    void setInner(Generation generation, Disposable inner);
    bool isCurrent(Generation generation) const;
    // True when the stream as a whole has completed.
    bool innerCompleted(Generation generation);
    bool outerCompleted();
    void dispose() override;

private:
    mutable std::mutex m_mutex;
    CompositeDisposer m_outer;
    Disposable m_inner;
    Generation m_generation = 0;
    bool m_innerRunning = false;
    bool m_outerRunning = true;
    bool m_disposed = false;
};

// flatMap(): the outer stream and every inner one it started; it completes when all have.
class Merge final : public Disposer {
public:
    CompositeDisposer::Key open();
    void attach(CompositeDisposer::Key key, Disposable disposable) {
        m_running.attach(key, std::move(disposable));
    }
    // True when it was the last one running.
    bool close(CompositeDisposer::Key key);
    void dispose() override { m_running.dispose(); }

private:
    std::mutex m_mutex;
    std::size_t m_open = 0;
    CompositeDisposer m_running;
};

}  // namespace detail

// A cold stream: its body runs once per subscription. Copies are cheap and share the body; an
// Observable is safe to copy and subscribe from any thread. An exception thrown in the body or in
// an operator's function becomes the stream's error.
template <class T>
class Observable {
public:
    using Element = T;

    // `body(Observer<T>)` returns a Disposable (what disposing the subscription disposes) or
    // nothing. It runs inside subscribe(), on the subscribing thread (see subscribeOn()).
    template <class Body>
    static Observable create(Body body) {
        if constexpr (std::is_void_v<std::invoke_result_t<const Body&, Observer<T>>>) {
            return Observable([body = std::move(body)](Observer<T> observer) {
                body(std::move(observer));
                return Disposable();
            });
        } else {
            return Observable(std::function<Disposable(Observer<T>)>(std::move(body)));
        }
    }

    static Observable just(T value) {
        return create([value = std::move(value)](Observer<T> observer) {
            observer.onNext(value);
            observer.onCompleted();
        });
    }
    static Observable empty() {
        return create([](Observer<T> observer) { observer.onCompleted(); });
    }
    static Observable error(Error error) {
        return create([error](Observer<T> observer) { observer.onError(error); });
    }

    // Any handler may be left out; a subscription with none lives until the stream ends. Handlers
    // must not throw. Calls of one subscription never overlap.
    Disposable subscribe(std::function<void(const T&)> onNext = {},
                         std::function<void(Error)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        auto sink = std::make_shared<detail::Sink<T>>(typename detail::Sink<T>::Handlers{
            std::move(onNext), std::move(onError), std::move(onCompleted)});
        sink->setUpstream(run(Observer<T>(sink)));
        return Disposable(sink);
    }

    template <class F>
    auto map(F f) const {
        using U = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        return Observable<U>::create([source = *this, f = std::move(f)](Observer<U> down) {
            return source.subscribeInto(down, [down, f](const T& value) {
                std::optional<U> mapped;
                try {
                    mapped.emplace(f(value));
                } catch (...) {
                    down.onError(std::current_exception());
                    return;
                }
                down.onNext(*mapped);
            });
        });
    }

    // The values for which `predicate` holds; a throwing predicate becomes the error.
    template <class F>
    Observable filter(F predicate) const {
        return create([source = *this, predicate = std::move(predicate)](Observer<T> down) {
            return source.subscribeInto(down, [down, predicate](const T& value) {
                bool passes = false;
                try {
                    passes = predicate(value);
                } catch (...) {
                    down.onError(std::current_exception());
                    return;
                }
                if (passes) {
                    down.onNext(value);
                }
            });
        });
    }

    // Leaves out the first `count` values of each subscription.
    Observable skip(std::size_t count) const {
        return create([source = *this, count](Observer<T> down) {
            auto seen = std::make_shared<std::atomic<std::size_t>>(0);
            return source.subscribeInto(down, [down, count, seen](const T& value) {
                if (seen->fetch_add(1) >= count) {
                    down.onNext(value);
                }
            });
        });
    }

    // The first `count` values, then completion, which disposes the source; `take(0)` completes
    // at once without subscribing.
    Observable take(std::size_t count) const {
        return create([source = *this, count](Observer<T> down) -> Disposable {
            if (count == 0) {
                down.onCompleted();
                return {};
            }
            auto seen = std::make_shared<std::atomic<std::size_t>>(0);
            return source.subscribeInto(down, [down, count, seen](const T& value) {
                const std::size_t index = seen->fetch_add(1);
                if (index < count) {
                    down.onNext(value);
                }
                if (index + 1 == count) {
                    down.onCompleted();
                }
            });
        });
    }

    // Every inner stream's values, merged; completes when the outer and every inner stream have.
    template <class F>
    auto flatMap(F f) const {
        using Inner = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        using U = typename Inner::Element;
        return Observable<U>::create([source = *this, f = std::move(f)](Observer<U> down) {
            auto merge = std::make_shared<detail::Merge>();
            const auto outerKey = merge->open();
            auto outer = source.subscribe(
                [down, f, merge](const T& value) {
                    std::optional<Inner> inner;
                    try {
                        inner.emplace(f(value));
                    } catch (...) {
                        down.onError(std::current_exception());
                        return;
                    }
                    const auto key = merge->open();
                    merge->attach(key, inner->subscribe([down](const U& v) { down.onNext(v); },
                                                        [down](Error e) { down.onError(e); },
                                                        [down, merge, key] {
                                                            if (merge->close(key)) {
                                                                down.onCompleted();
                                                            }
                                                        }));
                },
                [down](Error e) { down.onError(e); },
                [down, merge, outerKey] {
                    if (merge->close(outerKey)) {
                        down.onCompleted();
                    }
                });
            merge->attach(outerKey, std::move(outer));
            return Disposable(merge);
        });
    }

    // The inner stream of the newest outer value only: a new outer value disposes the inner
    // stream still running.
    template <class F>
    auto flatMapLatest(F f) const {
        using Inner = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        using U = typename Inner::Element;
        return Observable<U>::create([source = *this, f = std::move(f)](Observer<U> down) {
            auto latest = std::make_shared<detail::Latest>();
            latest->setOuter(source.subscribe(
                [down, f, latest](const T& value) {
                    std::optional<Inner> inner;
                    try {
                        inner.emplace(f(value));
                    } catch (...) {
                        down.onError(std::current_exception());
                        return;
                    }
                    const auto generation = latest->next();
                    latest->setInner(generation, inner->subscribe(
                                                     [down, latest, generation](const U& v) {
                                                         if (latest->isCurrent(generation)) {
                                                             down.onNext(v);
                                                         }
                                                     },
                                                     [down, latest, generation](Error e) {
                                                         if (latest->isCurrent(generation)) {
                                                             down.onError(e);
                                                         }
                                                     },
                                                     [down, latest, generation] {
                                                         if (latest->innerCompleted(generation)) {
                                                             down.onCompleted();
                                                         }
                                                     }));
                },
                [down](Error e) { down.onError(e); },
                [down, latest] {
                    if (latest->outerCompleted()) {
                        down.onCompleted();
                    }
                }));
            return Disposable(latest);
        });
    }

    // On an error, continues with the stream `handler(error)` returns (which may turn the failure
    // into a value); an exception from the handler becomes the error.
    template <class F>
    Observable catchError(F handler) const {
        return create([source = *this, handler = std::move(handler)](Observer<T> down) {
            auto held = std::make_shared<detail::CompositeDisposer>();
            held->add(source.subscribe([down](const T& v) { down.onNext(v); },
                                       [down, handler, held](Error e) {
                                           std::optional<Observable> next;
                                           try {
                                               next.emplace(handler(e));
                                           } catch (...) {
                                               down.onError(std::current_exception());
                                               return;
                                           }
                                           held->add(next->run(down));
                                       },
                                       [down] { down.onCompleted(); }));
            return Disposable(held);
        });
    }

    // Subscribes (runs the body) on the scheduler; subscriptions made one after another run
    // there in that order on a serial scheduler. A dispose before that skips the body.
    Observable subscribeOn(Scheduler scheduler) const {
        return create([source = *this, scheduler = std::move(scheduler)](Observer<T> down) {
            auto held = std::make_shared<detail::CompositeDisposer>();
            scheduler.schedule([source, down, held] {
                if (!held->isDisposed()) {
                    held->add(source.run(down));
                }
            });
            return Disposable(held);
        });
    }

    // Delivers every event on the scheduler, in order, always on a later turn; an event still
    // waiting there when the subscription is disposed is dropped.
    Observable observeOn(Scheduler scheduler) const {
        return create([source = *this, scheduler = std::move(scheduler)](Observer<T> down) {
            auto relay = std::make_shared<detail::ObserveOn<T>>(scheduler, down);
            return source.subscribe(
                [relay](const T& v) { relay->push(detail::Event<T>(std::in_place_index<0>, v)); },
                [relay](Error e) { relay->push(detail::Event<T>(std::in_place_index<1>, e)); },
                [relay] { relay->push(detail::Event<T>(detail::Completed{})); });
        });
    }

    // One upstream subscription while at least one subscriber is connected, without replay: a
    // late subscriber sees only later events, the end reaches every subscriber, the last dispose
    // disposes the upstream, and after the upstream has ended the next subscriber starts a new one.
    Observable share() const;

private:
    template <class U>
    friend class Observable;

    explicit Observable(std::function<Disposable(Observer<T>)> body)
        : m_body(std::make_shared<const std::function<Disposable(Observer<T>)>>(std::move(body))) {}

    // Runs the body straight into an existing subscription.
    Disposable run(const Observer<T>& observer) const {
        try {
            return (*m_body)(observer);
        } catch (...) {
            observer.onError(std::current_exception());
            return {};
        }
    }

    // Subscribes with `next`, passing the end on to `down`.
    template <class U, class Next>
    Disposable subscribeInto(const Observer<U>& down, Next next) const {
        return subscribe(
            std::move(next), [down](Error e) { down.onError(e); }, [down] { down.onCompleted(); });
    }

    std::shared_ptr<const std::function<Disposable(Observer<T>)>> m_body;
};

}  // namespace rx

#include "rx/detail/Share.h"
