#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "api/APIServiceRenewTokenDelegate.h"
#include "core/CXCoreClientTokenRefreshDelegate.h"
#include "foundation/ServiceName.h"
#include "rx/Observable.h"

namespace cofferix {

class APIErrorHandlerProtocol;
class APIServiceProtocol;
class CXCoreClientProtocol;
class KeychainStringStore;
struct Token;

// Renews the vault token with the stored renewal token, for the account-service client (after a
// 401) and for the core client (after a core token error). However many callers ask at once, on
// whatever thread, one renewal request goes out and every caller gets its token. The tokens live
// only in the keychain items "token" and "renew_token"; they are never logged.
class VaultTokenService final : public APIServiceRenewTokenDelegate,
                                public CXCoreClientTokenRefreshDelegate,
                                public std::enable_shared_from_this<VaultTokenService> {
public:
    // Registers itself as the renewal delegate of `errorHandler` (which keeps it) and of `client`
    // (which holds it weakly). `apiComponent` executes the renewal request and is held weakly;
    // so is `client`, which hands the new token to the core. `store` must outlive the service.
    static std::shared_ptr<VaultTokenService> create(
        std::weak_ptr<APIServiceProtocol> apiComponent, APIErrorHandlerProtocol& errorHandler,
        const std::shared_ptr<CXCoreClientProtocol>& client, KeychainStringStore& store);

    // Emits the new token once and completes, or fails with the request's CommonError, the
    // decoding error or the KeychainError. While a renewal runs, every call returns its stream
    // (a SharedRenewal); it is forgotten before its subscribers hear its end, so a caller that
    // then asks again starts a new renewal. Safe from any thread.
    rx::Observable<QString> refreshToken() override;

    std::optional<QString> currentToken() const override;
    rx::Observable<QString> renewToken() override { return refreshToken(); }

private:
    VaultTokenService(std::weak_ptr<APIServiceProtocol> apiComponent,
                      std::weak_ptr<CXCoreClientProtocol> client, KeychainStringStore& store)
        : m_apiComponent(std::move(apiComponent)), m_cxcore(std::move(client)), m_store(store) {}

    // The request, the core's token update on the core client's scheduler, the keychain writes.
    rx::Observable<QString> requestTokenRenewal();
    // Stores the pair and delivers the token; runs on the core client's queue.
    static void handOn(const std::weak_ptr<VaultTokenService>& weakSelf, const Token& token,
                       const rx::Observer<QString>& observer);
    void forget(std::uint64_t execution);

    const std::weak_ptr<APIServiceProtocol> m_apiComponent;
    const std::weak_ptr<CXCoreClientProtocol> m_cxcore;
    KeychainStringStore& m_store;

    // The check for a running renewal and the start of a new one happen under this mutex: the
    // main queue and the core client's queue both ask.
    std::mutex m_mutex;
    struct Execution {
        std::uint64_t number = 0;
        rx::Observable<QString> stream;
    };
    std::optional<Execution> m_currentExecution;
    std::uint64_t m_executions = 0;
};

}  // namespace cofferix

// Registered under its protocol's name; the class is its own interface.
template <>
struct cofferix::ServiceName<cofferix::VaultTokenService> {
    static constexpr std::string_view value = "VaultTokenServiceProtocol";
};
