#include "cxnet/curl/HandlePool.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace cxnet::curl {

namespace {

template <typename Handle>
class Idle {
public:
    Handle* take() noexcept {
        const std::lock_guard lock(m_mutex);
        if (m_handles.empty()) {
            return nullptr;
        }
        Handle* handle = m_handles.back();
        m_handles.pop_back();
        return handle;
    }

    // False when enough are idle already: the caller frees the handle.
    bool keep(Handle* handle) noexcept {
        try {
            const std::lock_guard lock(m_mutex);
            if (m_handles.size() < HandlePool::kMaxIdle) {
                m_handles.push_back(handle);
                return true;
            }
        } catch (...) {
        }
        return false;
    }

    std::size_t size() noexcept {
        const std::lock_guard lock(m_mutex);
        return m_handles.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Handle*> m_handles;
};

// Never freed: see the class comment.
Idle<CURL>& singles() {
    static auto* const pool = new Idle<CURL>;
    return *pool;
}

Idle<CURL>& multiParts() {
    static auto* const pool = new Idle<CURL>;
    return *pool;
}

Idle<CURLM>& multis() {
    static auto* const pool = new Idle<CURLM>;
    return *pool;
}

CURL* takeEasy(Idle<CURL>& pool) noexcept {
    CURL* handle = pool.take();
    return handle != nullptr ? handle : curl_easy_init();
}

void giveEasy(Idle<CURL>& pool, CURL* handle) noexcept {
    if (handle == nullptr) {
        return;
    }
    // Drops the options, which point into the finished request; connections stay.
    curl_easy_reset(handle);
    if (!pool.keep(handle)) {
        curl_easy_cleanup(handle);
    }
}

}  // namespace

void* HandlePool::take() noexcept {
    return takeEasy(singles());
}

void HandlePool::give(void* handle) noexcept {
    giveEasy(singles(), static_cast<CURL*>(handle));
}

std::size_t HandlePool::idleCount() noexcept {
    return singles().size();
}

void* HandlePool::takeForMulti() noexcept {
    return takeEasy(multiParts());
}

void HandlePool::giveForMulti(void* handle) noexcept {
    giveEasy(multiParts(), static_cast<CURL*>(handle));
}

void* HandlePool::takeMulti() noexcept {
    CURLM* multi = multis().take();
    return multi != nullptr ? multi : curl_multi_init();
}

void HandlePool::giveMulti(void* handle) noexcept {
    auto* multi = static_cast<CURLM*>(handle);
    if (multi == nullptr) {
        return;
    }
    // Messages of transfers already removed mean nothing to the next user.
    int left = 0;
    while (curl_multi_info_read(multi, &left) != nullptr) {
    }
    if (!multis().keep(multi)) {
        curl_multi_cleanup(multi);
    }
}

}  // namespace cxnet::curl
