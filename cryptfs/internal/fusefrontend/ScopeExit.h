#pragma once

#include <utility>

namespace cryptfs::fusefrontend {

// Runs a clean-up step on every way out of a scope.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { m_f(); }

private:
    F m_f;
};

}  // namespace cryptfs::fusefrontend
