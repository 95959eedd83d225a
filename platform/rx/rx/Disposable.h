#pragma once

#include <functional>
#include <memory>

namespace rx {

class DisposeBag;

namespace detail {

class Disposer {
public:
    virtual ~Disposer() = default;
    virtual void dispose() = 0;
};

}  // namespace detail

// A handle on a subscription or another resource. dispose() is safe from any thread, more than
// once, and from inside the subscription's own observer call; once it has returned no new observer
// call of the subscription starts. Dropping the handle does not dispose: a subscription lives until
// its end and is then freed. Copies share the resource.
class Disposable {
public:
    Disposable() = default;
    // Runs `onDispose` on the first dispose() only.
    explicit Disposable(std::function<void()> onDispose);
    explicit Disposable(std::shared_ptr<detail::Disposer> target) : m_target(std::move(target)) {}

    void dispose() const {
        if (m_target) {
            m_target->dispose();
        }
    }
    // Keeps the handle in the bag, which disposes it when the bag is destroyed or replaced.
    void disposed(DisposeBag& bag) const;

private:
    std::shared_ptr<detail::Disposer> m_target;
};

}  // namespace rx
