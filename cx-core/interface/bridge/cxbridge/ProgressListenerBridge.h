#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "cxbridge/ObjectCache.h"
#include "cxinterface/CXProgressListener.h"
#include "cxutils/ProgressListener.h"

namespace bridge {

struct ProgressListener {
    // The core's listener over one application listener: forwards each call on the calling
    // thread, converting the report. It keeps the application's object alive while it lives.
    // Whatever the application's method throws is logged and goes no further, so no exception
    // unwinds into the core's transfer threads.
    class Proxy final : public cxcore::ProgressListener {
    public:
        Proxy(std::shared_ptr<CXProgressListener> listener, std::shared_ptr<ObjectCache> cache);
        ~Proxy() override;
        Proxy(const Proxy&) = delete;
        Proxy& operator=(const Proxy&) = delete;

        void onComplete(cxcore::ProgressReport report) override;
        void onProgress(std::int32_t value) override;
        void onReport(cxcore::ProgressReport report) override;

        const std::shared_ptr<CXProgressListener>& listener() const noexcept { return m_listener; }

    private:
        template <typename Call>
        void forward(std::string_view method, Call&& call) noexcept;

        std::shared_ptr<CXProgressListener> m_listener;
        std::shared_ptr<ObjectCache> m_cache;
    };

    // Null for null; else the one living proxy of that object, made when there is none.
    static std::shared_ptr<cxcore::ProgressListener> toCore(
        const std::shared_ptr<CXProgressListener>& listener);
    // The application's object behind a proxy; null for null. Throws std::bad_cast for a core
    // listener that is not a proxy.
    static std::shared_ptr<CXProgressListener> fromCore(
        const std::shared_ptr<cxcore::ProgressListener>& listener);

    // The cache of proxies.
    static const std::shared_ptr<ObjectCache>& cache();
};

}  // namespace bridge
