/*
 * Swaps the list out under the mutex and disposes the items only once the lock is released, so a
 * disposal that calls back into insert() does not block on its own thread.
 */
#include "rx/DisposeBag.h"

#include <utility>

namespace rx {

DisposeBag::~DisposeBag() {
    for (const auto& item : take()) {
        item.dispose();
    }
}

DisposeBag::DisposeBag(DisposeBag&& other) noexcept : m_items(other.take()) {}

DisposeBag& DisposeBag::operator=(DisposeBag&& other) noexcept {
    if (this != &other) {
        // Taken before this bag's mutex is locked, so the two mutexes are never held together.
        auto taken = other.take();
        std::vector<Disposable> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::exchange(m_items, std::move(taken));
        }
        for (const auto& item : old) {
            item.dispose();
        }
    }
    return *this;
}

void DisposeBag::insert(Disposable disposable) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(disposable));
}

std::vector<Disposable> DisposeBag::take() noexcept {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_items, {});
}

void Disposable::disposed(DisposeBag& bag) const {
    bag.insert(*this);
}

}  // namespace rx
