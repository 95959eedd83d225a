/*
 * Lets core code report progress to an application's listener through a proxy, and recovers the
 * application's object from such a proxy. Reports are converted on the way out, and proxies are
 * shared through a cache keyed by the listener's address.
 */
#include "cxbridge/ProgressListenerBridge.h"

#include <exception>
#include <typeinfo>
#include <utility>

#include "cxbridge/ProgressReportBridge.h"
#include "cxlog/Log.h"

namespace bridge {

ProgressListener::Proxy::Proxy(std::shared_ptr<CXProgressListener> listener,
                               std::shared_ptr<ObjectCache> cache)
    : m_listener(std::move(listener)), m_cache(std::move(cache)) {}

ProgressListener::Proxy::~Proxy() {
    // m_listener is released only after this body, so its address can't be reused by another
    // listener while the entry is still there.
    m_cache->forget<Proxy>(m_listener.get());
}

template <typename Call>
void ProgressListener::Proxy::forward(std::string_view method, Call&& call) noexcept {
    try {
        std::forward<Call>(call)();
    } catch (const std::exception& error) {
        cxlog::log(cxlog::Level::error, "client", "Progress listener failed in {}: {}", method,
                   error.what());
    } catch (...) {
        cxlog::log(cxlog::Level::error, "client", "Progress listener failed in {}", method);
    }
}

void ProgressListener::Proxy::onComplete(cxcore::ProgressReport report) {
    // The conversion runs inside the guarded call, so a failure in it is logged just like one in
    // the listener. Capturing report by reference works because forward runs the lambda before
    // returning.
    forward("onComplete", [&] { m_listener->onComplete(ProgressReport::fromCore(report)); });
}

void ProgressListener::Proxy::onProgress(std::int32_t value) {
    forward("onProgress", [&] { m_listener->onProgress(value); });
}

void ProgressListener::Proxy::onReport(cxcore::ProgressReport report) {
    forward("onReport", [&] { m_listener->onReport(ProgressReport::fromCore(report)); });
}

std::shared_ptr<cxcore::ProgressListener> ProgressListener::toCore(
    const std::shared_ptr<CXProgressListener>& listener) {
    if (!listener) {
        return nullptr;
    }
    const auto& proxies = cache();
    // Each proxy gets its own reference to the cache, which its destructor needs.
    return proxies->obtain<Proxy>(listener.get(),
                                  [&] { return std::make_shared<Proxy>(listener, proxies); });
}

std::shared_ptr<CXProgressListener> ProgressListener::fromCore(
    const std::shared_ptr<cxcore::ProgressListener>& listener) {
    if (!listener) {
        return nullptr;
    }
    const auto proxy = std::dynamic_pointer_cast<Proxy>(listener);
    if (!proxy) {
        throw std::bad_cast();
    }
    // The returned pointer shares ownership of the application's object itself, so it stays valid
    // after the proxy is gone.
    return proxy->listener();
}

const std::shared_ptr<ObjectCache>& ProgressListener::cache() {
    static const auto proxies = std::make_shared<ObjectCache>();
    return proxies;
}

}  // namespace bridge
