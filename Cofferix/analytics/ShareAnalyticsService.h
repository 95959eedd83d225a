#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ServiceName.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"

namespace cofferix {

class ShareAnalyticsServiceProtocol {
public:
    virtual ~ShareAnalyticsServiceProtocol() = default;
    virtual void trackLoadSharedLockers(std::int64_t count) = 0;
};

// Reports the shared lockers' count once after each unlock. GUI thread.
class ShareAnalyticsService final : public ShareAnalyticsServiceProtocol,
                                    public std::enable_shared_from_this<ShareAnalyticsService> {
public:
    // Each element of `unlockLockerActions` lets the next load report again; it must arrive on
    // the GUI thread.
    static std::shared_ptr<ShareAnalyticsService> create(
        rx::Observable<rx::Unit> unlockLockerActions);

    void trackLoadSharedLockers(std::int64_t count) override;

private:
    ShareAnalyticsService() = default;

    rx::DisposeBag m_disposeBag;
    bool m_didSendLoadSharedLockers = false;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, ShareAnalyticsServiceProtocol);
