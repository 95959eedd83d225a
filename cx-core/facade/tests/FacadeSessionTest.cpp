// The facade's session and identity operations against the emulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "cxlockers/LockerFactory.h"
#include "support/Emulator.h"
#include "support/FacadeUser.h"
#include "support/LogCapture.h"

namespace {

using cxcore::BackendEnvironmentType;
using cxcore::CxCore;
using cxcore::ErrorInfo;
using facadetest::coreError;
using facadetest::expectError;
using facadetest::FacadeUser;
using facadetest::kAccountError;
using facadetest::kIdentityError;

// Nothing listens there: a request to it fails in the transport.
const std::string kNowhere = "https://127.0.0.1:1/";

// The message is streamed when the check fails, which is when the optional holds an error, so an
// empty optional is not dereferenced.
void expectSuccess(const std::optional<ErrorInfo>& error) {
    EXPECT_FALSE(error.has_value()) << error->message;
}

TEST(FacadeSingleton, OneObjectAndOneVersionLine) {
    // The capture has to be in place before the first get(): the version line counted below must
    // be written while it is listening.
    cxtest::LogCapture log({"client"});
    const auto first = cxcore::CxcoreInterface::get();
    const auto second = cxcore::CxcoreInterface::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    const auto text = log.text();
    // Matches a line such as "Cxcore version: 1.2.3. Revision: " followed by 40 lowercase hex
    // digits. The dots are escaped, so other separators do not count.
    const std::regex line("Cxcore version: \\d+\\.\\d+\\.\\d+\\. Revision: [0-9a-f]{40}");
    // A default-constructed sregex_iterator is the end marker, so the distance is the number of
    // matches. Zero fails the check below just as two would: the line must be there, and must not
    // be repeated by the second get().
    const auto count =
        std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
    EXPECT_EQ(count, 1) << text;
}

struct EnvironmentCase {
    const char* label;
    BackendEnvironmentType cloudStorage;
    BackendEnvironmentType vaults;
    bool listingWorks;      // the vaults client reached the emulator
    bool remoteCheckWorks;  // the cloud-storage client reached the emulator
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing row would be printed as raw bytes instead of its label.
void PrintTo(const EnvironmentCase& row, std::ostream* out) {
    *out << row.label;
}

class CreateAccountSession : public testing::TestWithParam<EnvironmentCase> {};

// Production cloud storage and staging vaults lead nowhere, so which client reaches the
// emulator shows which URL each was built on.
INSTANTIATE_TEST_SUITE_P(
    Environments, CreateAccountSession,
    testing::Values(
        EnvironmentCase{"StagingStorageProductionVaults", BackendEnvironmentType::staging,
                        BackendEnvironmentType::production, true, true},
        EnvironmentCase{"ProductionStorageStagingVaults", BackendEnvironmentType::production,
                        BackendEnvironmentType::staging, false, false},
        EnvironmentCase{"AnyOtherValueIsStaging", static_cast<BackendEnvironmentType>(7),
                        BackendEnvironmentType::production, true, true}),
    [](const auto& info) { return info.param.label; });

// The locker exists before the facade is asked for it, so an empty listing can only come from the
// URL the facade chose, not from an account that has no lockers.
TEST_P(CreateAccountSession, PicksTheUrlsByEnvironment) {
    const auto& row = GetParam();
    FacadeUser owner;
    // Made through the factory with the user's own account and clients, not through the facade, so
    // the locker is there even in the row where the facade's clients reach nothing.
    const auto locker = cxcore::LockerFactory::createLocker(
        owner.user.account, owner.user.cloudProperties("Remote"), owner.user.vaults);

    auto settings = facadetest::emulatorSettings();
    // Two of the URLs are spoiled and the others stay as emulatorSettings() gives them. The
    // settings go in through the constructor, so the core is replaced here, before the session is
    // created.
    settings.cloudStorageProductionUrl = kNowhere;
    settings.vaultsStagingUrl = kNowhere;
    owner.core = std::make_shared<CxCore>(settings);
    // Creating the session succeeds in every row, also with URLs that lead nowhere; a wrong choice
    // shows up in the first requests below.
    expectSuccess(owner.core->createAccountSession(owner.user.token, row.cloudStorage, row.vaults));
    expectSuccess(owner.addIdentity());

    const auto list = owner.core->lockerList();
    EXPECT_EQ(list.error.has_value(), !row.listingWorks);
    EXPECT_EQ(list.lockers.size(), row.listingWorks ? 1u : 0u);
    const auto remote = owner.core->areLockersRemote({locker->getId().toString()});
    // A failed remote check is reported inside the locker's own entry, not as an error of the
    // whole call. In the row ProductionStorageStagingVaults this top-level error is empty while
    // lockers[0] has remote false and an error set.
    ASSERT_FALSE(remote.error.has_value()) << remote.error->message;
    ASSERT_EQ(remote.lockers.size(), 1u);
    EXPECT_EQ(remote.lockers[0].remote, row.remoteCheckWorks);
    EXPECT_EQ(remote.lockers[0].error.has_value(), !row.remoteCheckWorks);
}

TEST(CreateAccountSessionByEnvironment, EmptyTokenLeavesNoSession) {
    FacadeUser owner;
    // The core's own number 1004 comes back as the facade code 701004, with the core's text kept
    // in the message.
    expectError(owner.core->createAccountSession("", BackendEnvironmentType::staging,
                                                 BackendEnvironmentType::staging),
                701004, coreError(1004, "Token wasn't provided"));
    const auto list = owner.core->lockerList();
    expectError(list.error, 701006, kAccountError);
    EXPECT_TRUE(list.lockers.empty());
}

// A session that failed to be made leaves nothing behind: the next request is made afresh.
TEST(CreateAccountSessionUrls, FailedSessionDoesNotBlockTheNext) {
    FacadeUser owner;
    const auto& url = cxtest::Emulator::instance().url();
    // The first URL is plain http and the second is the emulator's, so the refusal is down to the
    // first alone.
    expectError(owner.core->createAccountSessionUrls(owner.user.token, "http://127.0.0.1/", url,
                                                     std::nullopt),
                702007,
                coreError(2007, "Expected URL to be https. Provided url: http://127.0.0.1/"));
    // Used as a probe: updateToken answers with the account error when there is no session, which
    // shows that the refused attempt left none.
    expectError(owner.core->updateToken(owner.user.token), 701006, kAccountError);
    owner.signInWithIdentity();
    EXPECT_FALSE(owner.core->lockerList().error.has_value());
}

TEST(CreateAccountSessionUrls, SecondSessionKeepsTheFirst) {
    FacadeUser owner;
    owner.signInWithIdentity();
    // The second call reports success although its token is unknown and both URLs lead nowhere.
    // Had it replaced the first session, the listing below would fail.
    expectSuccess(
        owner.core->createAccountSessionUrls("unknown-token", kNowhere, kNowhere, std::nullopt));
    const auto list = owner.core->lockerList();
    EXPECT_FALSE(list.error.has_value()) << list.error->message;
}

// Which CAs the session's two clients trust: the session's CA bundle in place of the settings'
// one, the settings' one without it (an empty path counts as none); the system's store does not
// hold the emulator's CA.
enum class SessionCa { none, empty, emulator, other };

struct TrustCase {
    const char* label;
    bool settingsTrustEmulator;
    SessionCa sessionCa;
    bool reached;
};

void PrintTo(const TrustCase& row, std::ostream* out) {
    *out << row.label;
}

// No bundle and an empty path are kept apart here, as nullopt and an empty string, because the
// facade receives them as different arguments even though both rows expect the settings' CA to
// apply.
std::optional<std::string> caBundleOf(SessionCa ca) {
    switch (ca) {
        case SessionCa::none:
            return std::nullopt;
        case SessionCa::empty:
            return std::string();
        case SessionCa::emulator:
            return cxtest::Emulator::instance().ca();
        case SessionCa::other:
            return cxtest::Emulator::instance().otherCa();
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled.
    return std::nullopt;
}

class SessionCaBundle : public testing::TestWithParam<TrustCase> {};

// The last row tells replacing from adding: if the session's bundle were added to the settings'
// one, the emulator would still be trusted and the row would reach it.
INSTANTIATE_TEST_SUITE_P(
    Trust, SessionCaBundle,
    testing::Values(TrustCase{"SettingsCaWithoutSessionCa", true, SessionCa::none, true},
                    TrustCase{"SettingsCaWithEmptySessionCa", true, SessionCa::empty, true},
                    TrustCase{"SessionCaOverSystemStore", false, SessionCa::emulator, true},
                    TrustCase{"SystemStoreAlone", false, SessionCa::none, false},
                    TrustCase{"OtherSessionCaOverSettingsCa", true, SessionCa::other, false}),
    [](const auto& info) { return info.param.label; });

TEST_P(SessionCaBundle, ChoosesTheTrustedCasOfBothClients) {
    const auto& row = GetParam();
    FacadeUser owner;
    auto settings = facadetest::emulatorSettings();
    if (!row.settingsTrustEmulator) {
        settings.transfer.caBundle.reset();
    }
    owner.core = std::make_shared<CxCore>(settings);
    // Signing in and adding the identity succeed in the refused rows too, so the trust failure
    // first appears in the two requests that follow.
    expectSuccess(owner.signIn(caBundleOf(row.sessionCa)));
    expectSuccess(owner.addIdentity());

    const auto list = owner.core->lockerList();
    const auto quotas = owner.core->getUserQuotas();
    if (row.reached) {
        EXPECT_FALSE(list.error.has_value()) << list.error->message;
        EXPECT_FALSE(quotas.error.has_value()) << quotas.error->message;
        return;
    }
    // Refused in the TLS handshake (the emulator's certificate is not trusted), by each client.
    for (const auto* error : {&list.error, &quotas.error}) {
        // The loop holds pointers to the two optionals, hence the double dereference. The
        // assertion ends the test before an empty one is read.
        ASSERT_TRUE(error->has_value());
        EXPECT_EQ((*error)->code, 504999);
        // Curl code 60 is a failed verification of the peer's certificate, and response code 0
        // means that no HTTP answer arrived, so the failure came before any request was served.
        EXPECT_THAT((*error)->message, testing::HasSubstr("Curl code: 60 Response code: 0."));
    }
}

TEST(AddIdentity, NeedsASession) {
    FacadeUser owner;
    expectError(owner.addIdentity(), 701006, kAccountError);
    const auto bytes = std::vector<std::uint8_t>(owner.user.keys.publicKey.begin(),
                                                 owner.user.keys.publicKey.end());
    // The overload taking raw bytes must give the same account error as the helper above.
    expectError(owner.core->addIdentity(owner.identityId(), owner.user.keyId, bytes,
                                        cxcore::SecretBytes(owner.user.keys.secretKey)),
                701006, kAccountError);
}

TEST(AddIdentity, SessionWithoutIdentityListsNothingButChecksRemotes) {
    FacadeUser owner;
    expectSuccess(owner.signIn());
    const auto list = owner.core->lockerList();
    expectError(list.error, 701006, kIdentityError);
    // An empty list of ids is enough here: the call would still report a missing session, so no
    // error shows that it needs the session but not the identity.
    const auto remote = owner.core->areLockersRemote({});
    EXPECT_FALSE(remote.error.has_value());
}

struct KeyLengthCase {
    const char* label;
    std::size_t publicSize;
    std::size_t privateSize;
    std::optional<std::string> text;  // empty: accepted
};

void PrintTo(const KeyLengthCase& row, std::ostream* out) {
    *out << row.label;
}

class AddIdentityKeys : public testing::TestWithParam<KeyLengthCase> {};

// The order of the checks shows in BothWrongPublicFirst: with 31 and 32 bytes both keys are wrong,
// yet the message names 31, the public key. PrivateKeyTooShort has a valid public key, so there
// the private one is reported.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AddIdentityKeys,
    testing::Values(KeyLengthCase{"PublicKeyTooLong", 33, 64,
                                  "Invalid length of input. Required 32, provided 33"},
                    KeyLengthCase{"BothWrongPublicFirst", 31, 32,
                                  "Invalid length of input. Required 32, provided 31"},
                    KeyLengthCase{"PrivateKeyTooShort", 32, 32,
                                  "Invalid length of input. Required 64, provided 32"},
                    KeyLengthCase{"Exact", 32, 64, std::nullopt}),
    [](const auto& info) { return info.param.label; });

TEST_P(AddIdentityKeys, LengthsAreChecked) {
    const auto& row = GetParam();
    FacadeUser owner;
    expectSuccess(owner.signIn());
    auto publicKey = std::vector<std::uint8_t>(owner.user.keys.publicKey.begin(),
                                               owner.user.keys.publicKey.end());
    auto privateKey = std::vector<std::uint8_t>(owner.user.keys.secretKey.begin(),
                                                owner.user.keys.secretKey.end());
    // Starting from the user's real keys, resize drops bytes from the end or appends zeros: 33
    // adds one zero byte to the public key. In the row Exact the keys stay as they were, so they
    // must be accepted.
    publicKey.resize(row.publicSize);
    privateKey.resize(row.privateSize);
    const auto result = owner.core->addIdentity(owner.identityId(), owner.user.keyId, publicKey,
                                                cxcore::SecretBytes(privateKey));
    // Listed before the branch because both outcomes are judged by it: it works when the identity
    // was taken and gives the identity error when it was not.
    const auto list = owner.core->lockerList();
    if (row.text) {
        expectError(result, 101006, "Error 01-01006: " + *row.text);
        // The identity was not taken.
        expectError(list.error, 701006, kIdentityError);
    } else {
        expectSuccess(result);
        EXPECT_FALSE(list.error.has_value()) << list.error->message;
    }
}

TEST(AddIdentityB64, AccountErrorsPassThroughAndIdentityStaysUnset) {
    FacadeUser owner;
    expectSuccess(owner.signIn());
    // One argument is empty in each of the two calls and the rest are valid, so each error can be
    // pinned to its argument.
    expectError(owner.core->addIdentityB64("", owner.user.keyId, owner.publicKeyB64(),
                                           owner.privateKeyB64()),
                701000, coreError(1000, "User uuid wasn't provided"));
    expectError(
        owner.core->addIdentityB64(owner.identityId(), owner.user.keyId, owner.publicKeyB64(), ""),
        701003, coreError(1003, "Private key wasn't provided"));
    expectError(owner.core->lockerList().error, 701006, kIdentityError);
}

TEST(AddB2BIdentity, NeedsTheIdentity) {
    FacadeUser owner;
    expectSuccess(owner.signIn());
    // Every field is empty, yet the identity error is expected and not one about lengths or
    // missing values, so the identity is checked before the data.
    const cxcore::B2bData bytes("", {}, {}, "", {}, {}, {}, {});
    expectError(owner.core->addB2BIdentity(bytes), 701006, kIdentityError);
    const cxcore::B2bB64Data texts("", "", "", "", "", {}, "", {});
    expectError(owner.core->addB2BIdentityB64(texts), 701006, kIdentityError);
}

TEST(AddB2BIdentity, FirstKeyOfWrongLengthIsReported) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const std::vector<std::uint8_t> key32(32, 1);
    // The third argument, with 33 bytes, is the one key here that does not have the 32 or 64 bytes
    // the user's own keys have; the 33 in the message points to it.
    const cxcore::B2bData bytes(cxuuid::toString(cxuuid::makeUuidV4()), key32,
                                std::vector<std::uint8_t>(33, 1),
                                cxuuid::toString(cxuuid::makeUuidV4()), key32,
                                cxcore::SecretBytes(std::vector<std::uint8_t>(64, 1)), key32,
                                cxcore::SecretBytes(std::vector<std::uint8_t>(64, 1)));
    expectError(owner.core->addB2BIdentity(bytes), 101006,
                "Error 01-01006: Invalid length of input. Required 32, provided 33");
}

TEST(Destroy, NeedsNoSessionAndEndsIt) {
    FacadeUser owner;
    expectSuccess(owner.core->destroy());
    owner.signInWithIdentity();
    expectSuccess(owner.core->destroy());
    expectError(owner.core->updateToken(owner.user.token), 701006, kAccountError);
    const cxcore::B2bB64Data texts("", "", "", "", "", {}, "", {});
    // After destroy the same empty data gives the account error, where a session without identity
    // gives the identity error: the session is checked first.
    expectError(owner.core->addB2BIdentityB64(texts), 701006, kAccountError);
    expectError(owner.core->lockerList().error, 701006, kAccountError);
    // The facade takes a new session, without the old identity.
    expectSuccess(owner.signIn());
    expectError(owner.core->lockerList().error, 701006, kIdentityError);
}

// Both clients send the new token from the next request on: a token the service does not
// know fails both, a known one mends both.
TEST(UpdateToken, BothClientsUseTheNewToken) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto locker = cxcore::LockerFactory::createLocker(
        owner.user.account, owner.user.cloudProperties("Tokens"), owner.user.vaults);
    const std::vector<std::string> ids{locker->getId().toString()};

    // The token is not tried out at this point: the update succeeds with an unknown one, and the
    // refusal comes with the next request of either client.
    expectSuccess(owner.core->updateToken("token-unknown"));
    // value_or turns a missing error into code 0, so an unexpected success fails the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(owner.core->lockerList().error.value_or(ErrorInfo(0, "")).code, 504401);
    const auto refused = owner.core->areLockersRemote(ids);
    ASSERT_EQ(refused.lockers.size(), 1u);
    EXPECT_EQ(refused.lockers[0].error.value_or(ErrorInfo(0, "")).code, 504401);

    const std::string renewed = "token-renewed-" + cxuuid::toString(cxuuid::makeUuidV4());
    // The renewed token is registered for the same user before the session takes it, so the locker
    // made above is still found. The fresh UUID keeps it apart from tokens of other runs on the
    // shared emulator.
    cxtest::Emulator::instance().addToken(renewed, owner.user.userId);
    expectSuccess(owner.core->updateToken(renewed));
    EXPECT_FALSE(owner.core->lockerList().error.has_value());
    const auto accepted = owner.core->areLockersRemote(ids);
    ASSERT_EQ(accepted.lockers.size(), 1u);
    EXPECT_TRUE(accepted.lockers[0].remote);
}

}  // namespace
