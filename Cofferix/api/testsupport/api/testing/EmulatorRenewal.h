#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "api/APIService.h"
#include "api/APIServiceRenewTokenDelegate.h"

namespace cofferix {
class KeychainStringStore;
}

namespace apitest {

// Renews for real, as the token service does: the renew request with renewal off, both tokens
// saved through the store, one renewal in flight shared by its subscribers without replay.
class EmulatorRenewal final : public cofferix::APIServiceRenewTokenDelegate,
                              public std::enable_shared_from_this<EmulatorRenewal> {
public:
    EmulatorRenewal(std::weak_ptr<cofferix::APIService> service,
                    cofferix::KeychainStringStore& store)
        : m_service(std::move(service)), m_store(store) {}

    rx::Observable<QString> refreshToken() override;
    // Renew requests sent so far.
    int renewals() const { return m_renewals; }

private:
    rx::Observable<QString> makeRenewal();
    void forget();

    const std::weak_ptr<cofferix::APIService> m_service;
    cofferix::KeychainStringStore& m_store;
    std::atomic<int> m_renewals = 0;
    std::mutex m_mutex;
    std::optional<rx::Observable<QString>> m_currentExecution;
};

// A renewal that ends without a value.
class EmptyRenewal final : public cofferix::APIServiceRenewTokenDelegate {
public:
    rx::Observable<QString> refreshToken() override { return rx::Observable<QString>::empty(); }
};

}  // namespace apitest
