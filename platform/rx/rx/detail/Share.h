/*
 * Subscribers join one connection, which is made by the first of them and forgotten when its
 * upstream ends or its last subscriber leaves; the next subscriber then starts a new one. The
 * mutex guards which connection is current, while upstream calls and event delivery happen outside
 * it.
 */
#pragma once

#include <memory>
#include <mutex>

#include "rx/Observable.h"
#include "rx/detail/Broadcast.h"

namespace rx::detail {

// share(): the subscribers of the current upstream subscription (a connection); the connection
// ends with its upstream or with its last subscriber.
template <class T>
class Share final : public std::enable_shared_from_this<Share<T>> {
public:
    explicit Share(Observable<T> source) : m_source(std::move(source)) {}

    Disposable subscribe(const Observer<T>& down) {
        std::shared_ptr<Connection> connection;
        bool connect = false;
        std::optional<typename Broadcast<T>::Key> key;
        {
            std::lock_guard lock(m_mutex);
            if (!m_current) {
                m_current = std::make_shared<Connection>();
                connect = true;
            }
            connection = m_current;
            // The observer joins before the upstream is subscribed, so values emitted inside that
            // subscribe() reach it.
            key = connection->listeners.add(down);
        }
        if (connect) {
            // Outside the lock: the upstream may emit, even end, inside subscribe().
            std::weak_ptr<Share> weak = this->shared_from_this();
            // The weak pointer keeps the upstream's handlers from holding the Share alive; the
            // connection itself is held strongly so that events still reach its listeners.
            auto end = [weak, connection](Event<T> event) {
                if (auto self = weak.lock()) {
                    // The connection is retired before the end is published, so an observer that
                    // subscribes again from its end handler starts a new connection.
                    self->ended(connection);
                }
                connection->listeners.publish(event);
            };
            connection->upstream.add(m_source.subscribe(
                [connection](const T& v) {
                    connection->listeners.publish(Event<T>(std::in_place_index<0>, v));
                },
                [end](Error e) { end(Event<T>(std::in_place_index<1>, e)); },
                [end] { end(Event<T>(Completed{})); }));
        }
        if (!key) {
            return {};
        }
        return Disposable(
            [weak = std::weak_ptr<Share>(this->shared_from_this()), connection, key = *key] {
                if (auto self = weak.lock()) {
                    self->leave(connection, key);
                }
            });
    }

private:
    struct Connection {
        Broadcast<T> listeners;
        CompositeDisposer upstream;
    };

    void ended(const std::shared_ptr<Connection>& connection) {
        std::lock_guard lock(m_mutex);
        if (m_current == connection) {
            m_current.reset();
        }
    }

    void leave(const std::shared_ptr<Connection>& connection, typename Broadcast<T>::Key key) {
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            // A late leave from an ended connection also counts 0 listeners, but the comparison
            // stops it from resetting a newer connection.
            last = connection->listeners.remove(key) == 0 && m_current == connection;
            if (last) {
                m_current.reset();
            }
        }
        if (last) {
            connection->upstream.dispose();
        }
    }

    const Observable<T> m_source;
    std::mutex m_mutex;
    std::shared_ptr<Connection> m_current;
};

}  // namespace rx::detail

namespace rx {

template <class T>
Observable<T> Observable<T>::share() const {
    // Each share() call makes its own Share, which copies of the returned stream have in common.
    auto shared = std::make_shared<detail::Share<T>>(*this);
    return create([shared](Observer<T> down) { return shared->subscribe(down); });
}

}  // namespace rx
