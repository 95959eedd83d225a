// The session, the identity and the token renewal with the real core library and the emulator.
#include <gtest/gtest.h>

#include "StreamRecorder.h"
#include "client/RealCore.h"
#include "core/CXCoreQuotaService.h"
#include "core/CXCoreSessionServices.h"
#include "storage/keychain/KeychainStringStore.h"

namespace {

using namespace cofferix;
using clienttest::RealCore;
using coretest::failure;
using coretest::onlyValue;
using coretest::StreamRecorder;

TEST_F(RealCore, SessionOpensWithTheStoredTokenAndTheIdentityIsAdded) {
    EXPECT_TRUE(onlyValue(CXCoreAccountService(m_client).createAccountSession()).has_value());
    EXPECT_TRUE(onlyValue(m_client->addIdentity(identity())).has_value());
    // The identity is the one the vaults service knows: a locker can be made with it.
    const auto quotas = onlyValue(CXCoreQuotaService(m_client).userQuotas());
    ASSERT_TRUE(quotas.has_value());
    EXPECT_GT(quotas->totalBytes, 0);
    EXPECT_EQ(m_delegate->renewals(), 0);
}

// With the token gone from the keychain, the first attempt ends before it reaches the core
// library, so the delegate is asked to renew and the session opens on the second attempt.
TEST_F(RealCore, WithoutStoredTokenTheSessionRenewsOnceThenOpens) {
    KeychainStringStore::shared().remove(KeychainValueKey::token);
    EXPECT_TRUE(onlyValue(m_client->createAccountSession()).has_value());
    EXPECT_EQ(m_delegate->renewals(), 1);
    EXPECT_TRUE(onlyValue(m_client->addIdentity(identity())).has_value());
    EXPECT_TRUE(onlyValue(m_client->getUserQuotas()).has_value());
    // The count is 1 and not 2 because the attempt without a token never got as far as the core.
    EXPECT_EQ(m_counting->calls("createAccountSessionUrls"), 1);
}

TEST_F(RealCore, WithoutDelegateTheSessionFailsWithoutRenewal) {
    // Only the client loses its delegate; the fixture still holds the object, so its renewal count
    // can be read below.
    m_client->setTokenRenewDelegate({});
    EXPECT_EQ(failure(m_client->createAccountSession()), CXCoreError::tokenNotFound());
    EXPECT_EQ(m_delegate->renewals(), 0);
    EXPECT_EQ(m_counting->calls("createAccountSessionUrls"), 0);
}

TEST_F(RealCore, RevokedTokenCostsOneRenewalAndOneRepeat) {
    signIn();
    revokeStoredToken();
    EXPECT_TRUE(onlyValue(m_client->getUserQuotas()).has_value());
    EXPECT_EQ(m_delegate->renewals(), 1);
    // One refused call and one repeat make 2; the new token reached the core between them through
    // a single `updateToken`.
    EXPECT_EQ(m_counting->calls("getUserQuotas"), 2);
    EXPECT_EQ(m_counting->calls("updateToken"), 1);
}

TEST_F(RealCore, RepeatRefusedTooReachesTheSubscriber) {
    signIn();
    // The rule refuses the path again after the renewal, so the repeat fails too. The renewal
    // count staying at 1 shows that a refused repeat does not start another round.
    addFault({{"path", "/v1/quotas/self"}, {"status", 401}});
    const auto error = failure(m_client->getUserQuotas());
    ASSERT_TRUE(error.has_value());
    ASSERT_EQ(error->kind(), CXCoreError::Case::executionError);
    EXPECT_EQ(error->info()->type, CXCoreErrorType::cxNetUnauthorized);
    EXPECT_EQ(m_delegate->renewals(), 1);
    EXPECT_EQ(m_counting->calls("getUserQuotas"), 2);
}

// Three calls on the core queue fail while the first renewal is still out (its answer waits for
// the main loop): all three join it.
TEST_F(RealCore, ConcurrentTokenErrorsShareOneRenewal) {
    signIn();
    revokeStoredToken();
    StreamRecorder<CXUserQuotas> first(m_client->getUserQuotas());
    StreamRecorder<CXUserQuotas> second(m_client->getUserQuotas());
    StreamRecorder<CXUserQuotas> third(m_client->getUserQuotas());
    // Must come before the first `waitEnd`, which runs the main loop. Otherwise the renewal could
    // finish before the third call had failed, and that call would start a second one.
    ASSERT_TRUE(m_counting->waitForCalls("getUserQuotas", 3));
    for (auto* recorder : {&first, &second, &third}) {
        ASSERT_TRUE(recorder->waitEnd());
        EXPECT_TRUE(recorder->completed());
        EXPECT_EQ(recorder->values().size(), 1u);
    }
    EXPECT_EQ(m_delegate->renewals(), 1);
    EXPECT_EQ(m_counting->calls("updateToken"), 1);
    // Three refused calls and three repeats, one pair for each recorder.
    EXPECT_EQ(m_counting->calls("getUserQuotas"), 6);
}

TEST_F(RealCore, DestroyEndsTheSession) {
    signIn();
    EXPECT_TRUE(onlyValue(CXCoreDestroyService(m_client).destroySession()).has_value());
    const auto error = failure(m_client->getUserQuotas());
    // Stops the case here when no error came, since the next line dereferences it.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->info()->type, CXCoreErrorType::cxCoreNotInitialized);
}

}  // namespace
