#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/EmulatorRenewal.h"
#include "api/testing/RecordingDoubles.h"

namespace cofferix {
class KeychainStringStore;
}

namespace apitest {

// A record of any shape, for the tables.
struct TestRequest final : cofferix::ApiRequestable {
    cofferix::RequestMethod methodValue = cofferix::RequestMethod::get;
    std::string pathValue = "/test/echo";
    std::optional<nlohmann::json> paramsValue;
    std::optional<QString> hostValue;
    std::optional<cofferix::RequestHeaders> headersValue;
    bool authHeader = true;
    std::optional<nlohmann::json> items;
    std::optional<QString> timestamp;
    std::optional<QString> signature;
    std::vector<std::string> segments;

    cofferix::RequestMethod method() const override { return methodValue; }
    std::string path() const override { return pathValue; }
    std::optional<nlohmann::json> params() const override { return paramsValue; }
    QString host() const override { return hostValue.value_or(ApiRequestable::host()); }
    std::optional<cofferix::RequestHeaders> headers() const override { return headersValue; }
    bool shouldAddAuthHeader() const override { return authHeader; }
    std::optional<nlohmann::json> paramsForItems() const override { return items; }
    std::optional<QString> authTimestamp() const override { return timestamp; }
    std::optional<QString> authActionSignature() const override { return signature; }
    std::vector<std::string> dataSegments() const override { return segments; }
};

// The client assembled over the emulator, with a signed-in account on the private keyring.
class ApiHarness : public ::testing::Test {
public:
    ApiHarness();
    void SetUp() override;

    // Runs the request to its one completion (checked to come exactly once).
    cofferix::RequestResult run(const cofferix::ApiRequest& request,
                                const cofferix::RequestOptions& options = {});
    // A fault rule for this account's requests (or, with no user, for anyone's).
    void addFault(nlohmann::json rule, bool forThisUser = true);
    // A fresh path under /test/echo, so parallel cases do not meet.
    static std::string uniqueEchoPath();

    cofferix::KeychainStringStore& store();

    LogCapture m_log;
    std::shared_ptr<cofferix::UserAPIStateListenerService> m_listenerService;
    std::shared_ptr<RecordingCrashReporter> m_crashReporter;
    std::shared_ptr<cofferix::APIErrorHandler> m_handler;
    std::shared_ptr<cofferix::APIService> m_service;
    std::shared_ptr<EmulatorRenewal> m_renewal;
    RecordingListener m_listener;
    Account m_account;
};

}  // namespace apitest
