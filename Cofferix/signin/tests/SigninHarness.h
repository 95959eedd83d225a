#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "account/user/UserService.h"
#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "common/analytics/TrackableEvent.h"
#include "core/CXCoreClientProtocol.h"
#include "identity/testing/ForwardingCrypto.h"
#include "signin/LoginService.h"

namespace signintest {

// The library's crypto, with the verifier's random bytes chosen by the test, or refused.
class ChosenRandomCrypto final : public identitytest::ForwardingCrypto {
public:
    CXSecretBytes randomBytes(std::size_t count) const override;

    std::optional<std::vector<std::uint8_t>> verifierBytes;  // for the 64-byte draws
    bool refuse = false;
};

// Counts the refreshes and ends each with `failure`.
class RecordingUserService final : public cofferix::UserServiceProtocol {
public:
    void startUpdatingUserData(cofferix::AccountCompletion completion) override {
        completion(std::nullopt);
    }
    void fetchCurrentUser(cofferix::AccountCompletion completion) override {
        ++refreshes;
        completion(failure);
    }

    int refreshes = 0;
    std::optional<cofferix::CommonError> failure;
};

// The sign-in service over the emulator and the case's private keyring and settings, with a
// fresh seeded account.
class SigninHarness : public ::testing::Test {
public:
    SigninHarness();
    void SetUp() override;

    std::shared_ptr<cofferix::LoginService> makeLoginService();
    // openAuthenticationPage() waited for.
    std::variant<QUrl, cofferix::CommonError> openPage(cofferix::LoginService& service,
                                                       bool signup = false);
    // What the emulator's site does once the user finished the page: the exchange token.
    QString completeAttempt(const QUrl& page);
    // fetchToken() waited for; without a state, with the stored attempt's, as its success page
    // hands it back.
    std::optional<cofferix::CommonError> fetchToken(
        cofferix::LoginService& service, const QString& exchangeToken,
        cofferix::LoginService::ActionType action = cofferix::LoginService::ActionType::login,
        std::optional<QString> state = std::nullopt);

    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::APIService> m_service;
    // What makeLoginService() sends through: the client over the emulator.
    std::shared_ptr<cofferix::APIServiceProtocol> m_api;
    // The core session's creation after a sign-in; none: no core session.
    std::shared_ptr<cofferix::CXCoreClientProtocol> m_core;
    std::shared_ptr<ChosenRandomCrypto> m_crypto;
    std::shared_ptr<RecordingUserService> m_users;
    std::vector<cofferix::TrackableEvent> m_events;
    int m_readyChecks = 0;
    apitest::Account m_account;
};

QString queryItem(const QUrl& url, const QString& name);

}  // namespace signintest
