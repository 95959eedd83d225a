#pragma once

#include <cstddef>

namespace cxnet::curl {

// Process-wide stores of idle libcurl handles, so that connections and TLS sessions outlive the
// request that opened them and the next request to the same host skips the handshake. Never
// destroyed, so handles given back while the process exits are still safe.
//
// A connection belongs to the handle that drove it: a single transfer's easy handle, or the
// multi handle of parallel transfers (whose easy handles hold none). The three kinds are kept
// apart, so that a multi transfer never takes over an easy handle whose own connections would
// then be closed.
class HandlePool {
public:
    static constexpr std::size_t kMaxIdle = 8;

    // An idle easy handle for single transfers with default options, or a new one; null when
    // none can be made.
    static void* take() noexcept;
    // Resets the handle and keeps it idle, or frees it when enough are idle already.
    static void give(void* handle) noexcept;
    static std::size_t idleCount() noexcept;

    // The same for easy handles that only ever run inside a multi handle.
    static void* takeForMulti() noexcept;
    static void giveForMulti(void* handle) noexcept;

    // An idle multi handle with its kept connections, or a new one; null when none can be
    // made. A multi handle given back must have no easy handle attached.
    static void* takeMulti() noexcept;
    static void giveMulti(void* handle) noexcept;
};

}  // namespace cxnet::curl
