#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "account/token/VaultTokenService.h"
#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "core/CXCoreClient.h"
#include "core/testing/FakeCore.h"

namespace cofferix {
class KeychainStringStore;
}

namespace accounttest {

// Forwards to the real client and counts the renewal requests that pass through it.
class CountingApiService final : public cofferix::APIServiceProtocol {
public:
    explicit CountingApiService(std::shared_ptr<cofferix::APIServiceProtocol> inner)
        : m_inner(std::move(inner)) {}

    std::shared_ptr<cofferix::APIRequestCancallable> executeRequest(
        const cofferix::ApiRequest& request, dispatch::Queue* queue,
        cofferix::APICompletion completion, const cofferix::RequestOptions& options) override;
    void checkUserSession(std::function<void(bool)> completion) override {
        m_inner->checkUserSession(std::move(completion));
    }
    int renewals() const { return m_renewals; }

private:
    const std::shared_ptr<cofferix::APIServiceProtocol> m_inner;
    std::atomic<int> m_renewals = 0;
};

// The account-service client over the emulator with the token service registered in it, a
// core client over a recording core, and a fresh signed-in account on the private keyring.
class AccountHarness : public ::testing::Test {
public:
    AccountHarness();
    void SetUp() override;

    cofferix::KeychainStringStore& store();
    // A fault rule for this account's requests.
    void addFault(nlohmann::json rule);
    void revokeAccessToken();
    // Drops the stored user, its identity and its key records from the shared settings.
    static void forgetStoredUser();
    // This account's logged requests under the path since the entry `since`.
    std::size_t ourRequestsSince(const QString& path, std::int64_t since);

    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::UserAPIStateListenerService> m_listenerService;
    apitest::RecordingListener m_listener;
    std::shared_ptr<cofferix::APIErrorHandler> m_handler;
    std::shared_ptr<cofferix::APIService> m_service;
    std::shared_ptr<CountingApiService> m_counting;
    std::shared_ptr<coretest::FakeCore> m_core;
    std::shared_ptr<cofferix::CXCoreClient> m_client;
    std::shared_ptr<cofferix::VaultTokenService> m_tokens;
    apitest::Account m_account;
};

}  // namespace accounttest
