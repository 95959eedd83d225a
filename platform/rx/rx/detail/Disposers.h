#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "rx/Disposable.h"

namespace rx::detail {

// Runs its action on the first dispose().
class ActionDisposer final : public Disposer {
public:
    explicit ActionDisposer(std::function<void()> action) : m_action(std::move(action)) {}
    void dispose() override;

private:
    std::mutex m_mutex;
    std::function<void()> m_action;
};

// Holds the subscriptions an operator runs; disposing disposes them all, and every one attached
// later at once. An ended subscription is removed so long streams do not pile them up.
class CompositeDisposer final : public Disposer {
public:
    using Key = std::uint64_t;

    Key reserve();
    void attach(Key key, Disposable disposable);
    void add(Disposable disposable) { attach(reserve(), std::move(disposable)); }
    // The subscription under `key` has ended, attached yet or not.
    void remove(Key key);
    bool isDisposed() const;
    void dispose() override;

private:
    mutable std::mutex m_mutex;
    bool m_disposed = false;
    Key m_next = 0;
    std::map<Key, Disposable> m_held;
    std::set<Key> m_removedEarly;
};

// Ends the process: misuse of a stream, in debug builds.
[[noreturn]] void fail(const char* message) noexcept;

}  // namespace rx::detail
