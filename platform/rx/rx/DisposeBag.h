#pragma once

#include <mutex>
#include <vector>

#include "rx/Disposable.h"

namespace rx {

// Disposes everything in it when destroyed, or when another bag is moved over it (replacing a
// bag ends every subscription kept in the old one). insert() is safe from any thread.
class DisposeBag {
public:
    DisposeBag() = default;
    ~DisposeBag();
    DisposeBag(DisposeBag&& other) noexcept;
    DisposeBag& operator=(DisposeBag&& other) noexcept;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;

    void insert(Disposable disposable);

private:
    std::vector<Disposable> take() noexcept;

    std::mutex m_mutex;
    std::vector<Disposable> m_items;
};

}  // namespace rx
