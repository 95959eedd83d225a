/*
 * Checks how ShareCommonPayload builds the signed payload for a share action. The fixture puts a
 * user, a key id and a fresh Ed25519 pair into a temporary settings folder and the keychain, and
 * gives the service a fixed clock, so the expected stamp and signed text are known beforehand. One
 * table runs four actions through signing and verifies the results with the public half of the
 * pair. Another takes away one piece of the signed-in state per case and expects userNotFound.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/keychain/KeychainService.h"
#include "sharetest/StoredUser.h"
#include "sharing/services/ShareCommonPayload.h"
#include "storage/settings/SettingsFile.h"

namespace cofferix {
namespace {

using namespace std::chrono;
using api::ShareAction;

constexpr const char* kItemId = "0f3c2a8e-5b6d-4e7f-9a1b-2c3d4e5f6a7b";

// 1700000000.1239 s.
system_clock::time_point fixedTime(microseconds later = {}) {
    // The extra 900 microseconds tell truncation from rounding: the time is 1700000000123.9 ms,
    // the tests expect the stamp 1700000000123, and rounding would give 1700000000124.
    return system_clock::time_point(seconds(1700000000) + microseconds(123900) + later);
}

// The members are public because the lambdas of the MissingUser table change them from outside the
// class.
class ShareActionPayloads : public ::testing::Test {
public:
    // Members are built in declaration order, so m_folder must stay ahead of m_storage, which
    // takes its path. The body can use m_toolbox and m_keychain because their default initialisers
    // have run by then.
    ShareActionPayloads()
        : m_storage(std::make_shared<PersistentStorage>(
              SettingsFile(m_folder.path(), vexo::appLogger()), vexo::appLogger())),
          m_keys(CXIdentityCrypto::generateEd25519KeyPair().value()) {
        sharetest::storeUser(*m_storage, 7, "someone@example.com",
                             "00000000-0000-4000-8000-000000000001", "ik-someone",
                             m_toolbox->encodeBase64(m_keys.publicKey));
        m_keychain->saveSecretKey(m_keys.secretKey);
    }
    void TearDown() override { m_keychain->removeSecretKey(); }

    // Builds a new service on each call over the same storage and keychain, so a test can change
    // the state or the clock between two payloads.
    ShareCommonPayload payloads(ShareCommonPayload::Clock clock = [] { return fixedTime(); }) {
        return ShareCommonPayload(m_storage, m_keychain, m_toolbox, std::move(clock));
    }

    // A signature that does not decode as Base64 counts as not verifying, so an EXPECT_FALSE on
    // this means something only beside an EXPECT_TRUE on the same payload.
    bool verifies(const ShareActionPayload& payload, const std::string& message) const {
        const auto signature =
            m_toolbox->core().base64Decode(payload.actionSignature, CXBase64Variant::standard);
        return signature.ok() &&
               m_toolbox->core().verifyText(m_keys.publicKey, message, signature.value());
    }

    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStorage> m_storage;
    std::shared_ptr<const CryptoToolbox> m_toolbox = std::make_shared<const CryptoToolbox>();
    std::shared_ptr<KeychainService> m_keychain = KeychainService::create(vexo::appLogger());
    CXKeyPair m_keys;
};

// otherWord belongs to a different action and must not verify. "remove" is paired with
// "remove-all" because one is the beginning of the other.
struct ActionCase {
    ShareAction action;
    const char* signedWord;
    const char* otherWord;
};

class SignedActions : public ShareActionPayloads,
                      public ::testing::WithParamInterface<ActionCase> {};

TEST_P(SignedActions, SignTheStampTheActionAndTheItem) {
    const ActionCase& c = GetParam();
    const ShareActionPayload payload = payloads().payload(kItemId, c.action);
    EXPECT_EQ(payload.authTimestamp, "1700000000123");
    EXPECT_EQ(payload.identityKeyID, "ik-someone");
    // The signed text is stamp, word and item id with nothing between them, so it starts
    // "1700000000123accept0f3c2a8e" for accept. The two checks after this change one part each,
    // the word and then the stamp.
    EXPECT_TRUE(verifies(payload, std::string("1700000000123") + c.signedWord + kItemId));
    EXPECT_FALSE(verifies(payload, std::string("1700000000123") + c.otherWord + kItemId));
    EXPECT_FALSE(verifies(payload, std::string("1700000000124") + c.signedWord + kItemId));
}

INSTANTIATE_TEST_SUITE_P(Table, SignedActions,
                         ::testing::Values(ActionCase{ShareAction::removeAll, "remove-all",
                                                      "remove"},
                                           ActionCase{ShareAction::remove, "remove", "remove-all"},
                                           ActionCase{ShareAction::accept, "accept", "reject"},
                                           ActionCase{ShareAction::reject, "reject", "accept"}),
                         [](const auto& info) {
                             std::string name = info.param.signedWord;
                             // GoogleTest does not accept a hyphen in a parameter name, so
                             // "remove-all" becomes "remove_all".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(ShareActionPayloads, EachMillisecondHasItsOwnStampAndSignature) {
    const auto first = payloads().payload(kItemId, ShareAction::accept);
    // The clock now reads 1700000000124.9 ms. The 800 microsecond case further down reads 123.9 +
    // 0.8 = 124.7 in the same last digits, so both give the stamp ending in 124.
    const auto next =
        payloads([] { return fixedTime(milliseconds(1)); }).payload(kItemId, ShareAction::accept);
    EXPECT_EQ(next.authTimestamp, "1700000000124");
    EXPECT_NE(first.actionSignature, next.actionSignature);
    EXPECT_TRUE(verifies(next, "1700000000124accept" + std::string(kItemId)));
    // Within one millisecond the stamp stays.
    EXPECT_EQ(payloads([] { return fixedTime(microseconds(800)); })
                  .payload(kItemId, ShareAction::accept)
                  .authTimestamp,
              "1700000000124");
}

struct MissingCase {
    const char* name;
    void (*remove)(ShareActionPayloads&);
};

class MissingUser : public ShareActionPayloads,
                    public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingUser, IsUserNotFound) {
    // The constructor has stored a complete user by now, so the case removes one piece from a
    // state that otherwise yields a payload.
    GetParam().remove(*this);
    try {
        payloads().payload(kItemId, ShareAction::accept);
        // Reached when payload() returns normally. An exception of another type passes the catch
        // below and GoogleTest reports it as a failure.
        ADD_FAILURE() << "a payload without a signed-in user with keys";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::userNotFound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingUser,
    ::testing::Values(MissingCase{"NoStoredUser",
                                  [](ShareActionPayloads& f) {
                                      f.m_storage->set(defaultsKeys::currentUserData, std::nullopt);
                                  }},
                      MissingCase{"NoIdentity",
                                  [](ShareActionPayloads& f) {
                                      f.m_storage->set(defaultsKeys::currentUserIdentityData,
                                                       std::nullopt);
                                  }},
                      MissingCase{"NoIdentityKeys",
                                  [](ShareActionPayloads& f) {
                                      // Stores the same user over the first one, this time without
                                      // a key id, while the secret key stays in the keychain.
                                      sharetest::storeUser(*f.m_storage, 7, "someone@example.com",
                                                           "00000000-0000-4000-8000-000000000001",
                                                           std::nullopt);
                                  }},
                      MissingCase{"NoSecretKey",
                                  [](ShareActionPayloads& f) { f.m_keychain->removeSecretKey(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cofferix
