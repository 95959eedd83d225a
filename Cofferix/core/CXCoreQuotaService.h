#pragma once

#include <cstdint>
#include <memory>

#include "core/CXCoreClientProtocol.h"

namespace cofferix {

// The user's cloud-storage quota in bytes, passed on as the core counts it.
struct CXCoreQuotaResult {
    std::int64_t freeBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t totalBytes = 0;

    bool operator==(const CXCoreQuotaResult&) const = default;
};

class CXCoreQuotaService {
public:
    explicit CXCoreQuotaService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}

    // On the core queue; fails with the core's error (its counts are never passed on).
    rx::Observable<CXCoreQuotaResult> userQuotas() {
        return m_client->getUserQuotas().map([](const CXUserQuotas& quotas) {
            return CXCoreQuotaResult{quotas.freeBytes, quotas.usedBytes, quotas.totalBytes};
        });
    }

private:
    std::shared_ptr<CXCoreClientProtocol> m_client;
};

}  // namespace cofferix
