#pragma once

#include <cstddef>

namespace cxnet::curl {

// Process-wide store of idle easy handles. A handle handed back keeps its open connections
// and TLS sessions, so the next request to the same host skips the handshake. Never
// destroyed, so handles given back while the process exits are still safe.
class HandlePool {
public:
    static constexpr std::size_t kMaxIdle = 8;

    // An idle handle with default options, or a new one; null when none can be made.
    static void* take() noexcept;
    // Resets the handle and keeps it idle, or frees it when enough are idle already.
    static void give(void* handle) noexcept;
    static std::size_t idleCount() noexcept;
};

}  // namespace cxnet::curl
