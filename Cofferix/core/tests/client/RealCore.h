#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "api/testing/EmulatorAccount.h"
#include "core/CXCoreClient.h"
#include "core/testing/CountingCore.h"
#include "core/testing/EmulatorTokenDelegate.h"

namespace clienttest {

// The core library for real against the emulator: a fresh account of the account service with
// its tokens in the keychain, whose identity the vaults service knows; the client with a
// delegate that renews at the emulator. Every case starts and ends without a core session.
class RealCore : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the session and adds the identity, failing the test otherwise.
    void signIn();
    cofferix::AddIdentityParams identity() const;
    // Ends the account service token the keychain holds, as its expiry would.
    void revokeStoredToken();
    // A fault rule for this account's requests.
    void addFault(nlohmann::json rule);
    // A folder on the root disk for the case.
    QString scratchFolder(const QString& name) const;

    apitest::Account m_account;
    std::string m_identityId;
    std::string m_identityKeyId;
    std::vector<std::uint8_t> m_publicKey;
    CXSecretBytes m_privateKey;
    std::shared_ptr<coretest::CountingCore> m_counting;
    std::shared_ptr<cofferix::CXCoreClient> m_client;
    std::shared_ptr<coretest::EmulatorTokenDelegate> m_delegate;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

}  // namespace clienttest
