#include "cxnet/curl/HandlePool.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace cxnet::curl {

namespace {

struct Idle {
    std::mutex mutex;
    std::vector<CURL*> handles;
};

Idle& idle() {
    static auto* const pool = new Idle;  // never freed: see the class comment
    return *pool;
}

}  // namespace

void* HandlePool::take() noexcept {
    {
        auto& pool = idle();
        const std::lock_guard lock(pool.mutex);
        if (!pool.handles.empty()) {
            CURL* handle = pool.handles.back();
            pool.handles.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

void HandlePool::give(void* handle) noexcept {
    if (handle == nullptr) {
        return;
    }
    // Drops the options, which point into the finished request; connections stay.
    curl_easy_reset(handle);
    try {
        auto& pool = idle();
        const std::lock_guard lock(pool.mutex);
        if (pool.handles.size() < kMaxIdle) {
            pool.handles.push_back(handle);
            return;
        }
    } catch (...) {
    }
    curl_easy_cleanup(handle);
}

std::size_t HandlePool::idleCount() noexcept {
    auto& pool = idle();
    const std::lock_guard lock(pool.mutex);
    return pool.handles.size();
}

}  // namespace cxnet::curl
