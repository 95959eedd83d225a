#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "api/testing/EmulatorRenewal.h"
#include "api/testing/RecordingDoubles.h"
#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreClientTokenRefreshDelegate.h"

namespace cofferix {
class APIErrorHandler;
class APIService;
class UserAPIStateListenerService;
}  // namespace cofferix

namespace coretest {

// The token service as a test needs it: the token stored in the keychain, renewed for real at the
// emulator, handed to the core with `updateToken` on the client's scheduler before it is
// delivered. One renewal in flight serves every caller. Renewals come back on the main queue, so
// the test runs the main loop while it waits.
class EmulatorTokenDelegate final : public cofferix::CXCoreClientTokenRefreshDelegate,
                                    public std::enable_shared_from_this<EmulatorTokenDelegate> {
public:
    // Over an account service client of its own pointed at the emulator.
    static std::shared_ptr<EmulatorTokenDelegate> make(
        std::weak_ptr<cofferix::CXCoreClientProtocol> client);

    std::optional<QString> currentToken() const override;
    rx::Observable<QString> renewToken() override;
    // Renew requests sent so far.
    int renewals() const { return m_renewal->renewals(); }

    EmulatorTokenDelegate(std::weak_ptr<cofferix::CXCoreClientProtocol> client);

private:
    void forget();

    const std::weak_ptr<cofferix::CXCoreClientProtocol> m_client;
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::UserAPIStateListenerService> m_listeners;
    std::shared_ptr<cofferix::APIErrorHandler> m_handler;
    std::shared_ptr<cofferix::APIService> m_service;
    std::shared_ptr<apitest::EmulatorRenewal> m_renewal;
    std::mutex m_mutex;
    std::optional<rx::Observable<QString>> m_current;
};

}  // namespace coretest
