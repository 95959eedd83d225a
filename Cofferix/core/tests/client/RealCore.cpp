/*
 * Gives each case its own emulator account, a registered identity and a real core behind a
 * counting wrapper. SetUp() stores the account's tokens and builds the client but opens no
 * session; signIn() does that, using the same identity values that SetUp() registered. The
 * account's user id ties fault rules to the case, so TearDown() can remove them without touching
 * those of others.
 */
#include "client/RealCore.h"

#include <QUuid>
#include <chrono>

#include "StreamRecorder.h"
#include "core/CXCxcoreInterfaceAdapter.h"
#include "cxinterface/CXCxcoreInterface.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/keychain/KeychainStringStore.h"

namespace clienttest {

using namespace cofferix;

void RealCore::SetUp() {
    m_account = apitest::createAccount();
    auto& store = KeychainStringStore::shared();
    store.saveString(KeychainValueKey::token, m_account.token);
    store.saveString(KeychainValueKey::renewToken, m_account.renewToken);

    // The identity a sign-in would have set up, known to the vaults service.
    auto keys = CXIdentityCrypto::generateEd25519KeyPair();
    ASSERT_TRUE(keys.ok());
    // Copied before the next line moves the secret key out of the result.
    m_publicKey = keys.value().publicKey;
    m_privateKey = std::move(keys).value().secretKey;
    m_identityId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    m_identityKeyId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const auto answer = apitest::emulatorCall(
        "POST", "/_emulator/vaults/identities",
        nlohmann::json{{"user_id", std::to_string(m_account.userId)},
                       {"identity_id", m_identityId},
                       {"identity_key_id", m_identityKeyId},
                       {"public_key",
                        CXIdentityCrypto::base64Encode(m_publicKey, CXBase64Variant::standard)}});
    ASSERT_EQ(answer.status, 201) << answer.body.dump();

    auto real = CXCxcoreInterfaceAdapter::make();
    ASSERT_NE(real, nullptr);
    // Called on the bare core before it is wrapped, so the counting wrapper does not see this
    // destroy.
    real->destroy();
    m_counting = std::make_shared<coretest::CountingCore>(std::move(real));
    m_client = std::make_shared<CXCoreClient>(m_counting);
    m_delegate = coretest::EmulatorTokenDelegate::make(m_client);
    m_client->setTokenRenewDelegate(m_delegate);
    // QTemporaryDir does not create missing parent folders, so the scratch root must exist first.
    QDir().mkpath(QStringLiteral(CX_TEST_SCRATCH));
    m_scratch = std::make_unique<QTemporaryDir>(QStringLiteral(CX_TEST_SCRATCH "/case-XXXXXX"));
    ASSERT_TRUE(m_scratch->isValid());
}

void RealCore::TearDown() {
    // TearDown() also runs when an assertion in SetUp() failed, and then the wrapper may not have
    // been made.
    if (m_counting) {
        m_counting->destroy();
    }
    apitest::emulatorCall("DELETE",
                          "/_emulator/faults?user_id=" + QString::number(m_account.userId));
    // Runs last, so that main-queue work left by the destroy does not spill into the next case.
    dispatch::testing::drainMainQueue();
}

void RealCore::signIn() {
    // The session must complete before the identity is added. A failed assertion returns from
    // signIn() only, not from the case.
    coretest::StreamRecorder<rx::Unit> session(m_client->createAccountSession());
    ASSERT_TRUE(session.waitEnd());
    ASSERT_TRUE(session.completed()) << session.coreError()->what();
    coretest::StreamRecorder<rx::Unit> added(m_client->addIdentity(identity()));
    ASSERT_TRUE(added.waitEnd());
    ASSERT_TRUE(added.completed()) << added.coreError()->what();
}

AddIdentityParams RealCore::identity() const {
    return AddIdentityParams{QString::fromStdString(m_identityId),
                             QString::fromStdString(m_identityKeyId), m_publicKey, m_privateKey};
}

void RealCore::revokeStoredToken() {
    // Read from the store and not from m_account, so the token revoked is the one stored now.
    const auto token = KeychainStringStore::shared().loadString(KeychainValueKey::token);
    ASSERT_TRUE(token.has_value());
    const auto answer = apitest::emulatorCall("POST", "/_emulator/accounts/tokens/revoke",
                                              nlohmann::json{{"token", token->toStdString()}});
    ASSERT_EQ(answer.status, 204);
}

void RealCore::addFault(nlohmann::json rule) {
    // Overwrites any user_id in the rule, which limits the fault to this account.
    rule["user_id"] = std::to_string(m_account.userId);
    const auto answer = apitest::emulatorCall("POST", "/_emulator/faults", rule);
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
}

QString RealCore::scratchFolder(const QString& name) const {
    const QString path = m_scratch->filePath(name);
    // Succeeds for an existing folder too, so the same name gives the same folder within a case.
    QDir().mkpath(path);
    return path;
}

}  // namespace clienttest
