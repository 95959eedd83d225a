/*
 * Saves a newly created identity through the view model against the service emulator, then checks
 * what the observer hears, what the settings keep and what the service holds. Outside the bad-user
 * cases a test walks the flow to the recovery step, where the keys exist, and only then saves.
 * Faults are registered ahead of the save so that the POST meets them. The bad-user cases spoil
 * the stored user instead and expect no POST at all.
 */
#include <gtest/gtest.h>

#include "ApiHarness.h"
#include "CreationFixture.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/crypto/CryptoToolbox.h"
#include "storage/settings/DefaultsKey.h"

using namespace cofferix;
using namespace creationtest;

namespace {

const QString kPassword = QStringLiteral("secret1");
const QString kIdentities = QStringLiteral("/v2/users/identities");

// The emulator's signed-in account as the stored user, the view model over the real client.
class IdentitySaving : public apitest::ApiHarness, public CreationRig {
public:
    // The base set-up comes first because the account's token is needed to store the user. The log
    // position is read last, so requests made while setting up stay out of posts().
    void SetUp() override {
        ApiHarness::SetUp();
        m_user = storeEmulatorUser(m_account.token);
        ASSERT_FALSE(m_user.is_null());
        makeViewModel(m_service);
        m_since = apitest::lastLoggedId();
    }
    void TearDown() override { settle(); }

    std::string uuid() const { return m_user.value("uuid", std::string()); }
    // Gathers this account's POSTs to the identities path since the case began, in log order. The
    // method is tested first, so only POST entries are asked for user_id. Those must carry it, as
    // a const JSON object may not be indexed with an absent key. The id is compared as text.
    nlohmann::json posts() const {
        nlohmann::json found = nlohmann::json::array();
        for (const auto& entry : apitest::loggedRequests(kIdentities, m_since)) {
            // The log is the emulator's, shared by the cases running beside this one.
            if (entry.value("method", std::string()) == "POST" &&
                entry["user_id"] == std::to_string(m_account.userId)) {
                found.push_back(entry);
            }
        }
        return found;
    }
    // Asks the emulator itself, past the client under test. A null result means that the service
    // holds no identity for the account.
    nlohmann::json storedAtService() const {
        return apitest::emulatorCall(
                   "GET", QStringLiteral("/_emulator/identities/%1").arg(m_account.userId))
            .body["identity"];
    }
    // Kept as JSON because tests also seed a second rig from it or derive spoiled users from a
    // copy.
    nlohmann::json m_user;
    std::int64_t m_since = 0;
};

// Copies the secret's text into an ordinary string, which EXPECT_EQ can compare and print.
std::string plain(const CXSecretBytes& bytes) {
    return std::string(bytes.text());
}

}  // namespace

TEST_F(IdentitySaving, SavedIdentityIsAtTheServiceAndInTheSettingsAndUnlocks) {
    reachRecoveryStep(kPassword);
    // The shown key and the private key are copied before the save, because a successful save
    // leaves the view model without its wrapper, as the last check on the local state confirms.
    const std::string recoveryKey = shownRecoveryKey().toStdString();
    const CXSecretBytes secretKey = m_viewModel->identityWrapper()->generatedKeys.privateKey;
    m_viewModel->updateRecoveryConfirmation(true);
    save();

    // List equality also fixes the order: the outcome comes after saveFinished, and no call is
    // repeated.
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "created 64"}));
    EXPECT_EQ(m_observer->secretKey,
              std::vector<std::uint8_t>(secretKey.bytes().begin(), secretKey.bytes().end()));
    const auto stored = m_settings->get(defaultsKeys::currentUserIdentityData);
    // A fatal check, since the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value());
    const auto identity = nlohmann::json::parse(stored->toStdString());
    ASSERT_TRUE(identity.is_object());
    EXPECT_EQ(identity["identity_id"], uuid());
    ASSERT_EQ(identity["keys"].size(), 1u);
    EXPECT_EQ(identity["keys"][0]["version"], "1.2.0");
    EXPECT_TRUE(m_settings->get(defaultsKeys::showOnboarding));
    EXPECT_FALSE(m_settings->get(defaultsKeys::addFirstFileToolTipShown));
    EXPECT_EQ(*m_readyNotifications, 1);
    EXPECT_EQ(*m_marketing, QStringList({"masterPassCreateSuccess"}));
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);

    // The service's copy opens with the password and with the key as shown, without spaces.
    const nlohmann::json keys = storedAtService()["keys"][0];
    // The toolbox must derive with the cost the flow used: another cost gives another key, and
    // neither decryption below would succeed. One salt serves both derivations; only the secret
    // text differs.
    const CryptoToolbox toolbox(IdentityCryptoCore::library(), kCheapCost);
    const std::string salt = keys["salt"];
    const CXSecretBytes byPassword = toolbox.decryptXChaCha20Base64(
        keys["encrypted_private_key"].get<std::string>(),
        toolbox.derivePasswordKey(text(kPassword), salt, CXBase64Variant::standard),
        CXBase64Variant::standard);
    EXPECT_EQ(plain(byPassword), plain(secretKey));
    const CXSecretBytes byRecovery = toolbox.decryptXChaCha20Base64(
        keys["encrypted_recovery_key"].get<std::string>(),
        toolbox.derivePasswordKey(CXSecretBytes::fromText(recoveryKey), salt,
                                  CXBase64Variant::standard),
        CXBase64Variant::standard);
    EXPECT_EQ(plain(byRecovery), plain(secretKey));
}

// The emulator still answers here, so the flag alone neither blocks the request nor turns a
// success into an offline alert.
TEST_F(IdentitySaving, SuccessWhileReachabilitySaysOfflineStillSaves) {
    *m_connected = false;
    reachRecoveryStep(kPassword);
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "created 64"}));
    EXPECT_TRUE(m_settings->get(defaultsKeys::currentUserIdentityData).has_value());
}

// The fault is limited to attempt 1: the first save gets 500, the second goes through. Comparing
// the two logged bodies shows that the retry sends the keys already generated, since a new
// generation would change the body.
TEST_F(IdentitySaving, FailedPostReenablesContinueAndTheSameBodyGoesAgain) {
    addFault({{"path", kIdentities.toStdString()},
              {"method", "POST"},
              {"status", 500},
              {"attempts", {1}}});
    reachRecoveryStep(kPassword);
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "saveFailed"}));
    EXPECT_FALSE(m_settings->get(defaultsKeys::currentUserIdentityData).has_value());
    EXPECT_TRUE(storedAtService().is_null());
    // The wrapper has to outlive the failure, because the second save takes its keys from it.
    ASSERT_NE(m_viewModel->identityWrapper(), nullptr);

    save();
    // Three entries and not six: the list holds the second save's calls alone.
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "created 64"}));
    const nlohmann::json sent = posts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["body"], sent[1]["body"]);
}

// The same status 500 gives saveFailed while connected. The reachability flag therefore decides
// only which alert follows a failure.
TEST_F(IdentitySaving, FailureWhileOfflineShowsTheOfflineAlert) {
    addFault({{"path", kIdentities.toStdString()}, {"method", "POST"}, {"status", 500}});
    *m_connected = false;
    reachRecoveryStep(kPassword);
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "saveOffline"}));
}

TEST_F(IdentitySaving, AConflictWithTheSameIdentityCountsAsSaved) {
    // The first answer is lost after the service stored the identity; the retry meets 409.
    addFault({{"path", kIdentities.toStdString()},
              {"method", "POST"},
              {"status", 502},
              {"after", true},
              {"attempts", {1}}});
    reachRecoveryStep(kPassword);
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "saveFailed"}));
    // The service holds the identity although the client was told of a failure, which is what
    // makes the next save a conflict.
    EXPECT_FALSE(storedAtService().is_null());
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "created 64"}));
    EXPECT_TRUE(m_settings->get(defaultsKeys::currentUserIdentityData).has_value());
}

TEST_F(IdentitySaving, AConflictWithAnotherIdentityShowsTheSaveFailedAlert) {
    reachRecoveryStep(kPassword);
    const nlohmann::json first = storedAtService();
    // Another device made the identity meanwhile.
    CreationRig other;
    // The second rig gets the same user, so both flows make an identity for one account, each with
    // keys of its own.
    other.m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(m_user.dump()));
    other.makeViewModel(m_service);
    other.reachRecoveryStep(kPassword);
    other.save();
    // Without this success there would be no conflict, and the checks below would prove nothing.
    ASSERT_TRUE(other.m_observer->calls.contains("created 64"));

    // The service now holds the other rig's keys. A conflict counts as saved only when the
    // identities match, so this one fails and leaves the settings empty.
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "saveFailed"}));
    EXPECT_FALSE(m_settings->get(defaultsKeys::currentUserIdentityData).has_value());
    EXPECT_EQ(m_ownLog.count("Failed to save keys: "), 1u);
    // TearDown settles only the fixture's own rig, so the local one is settled here before it is
    // destroyed.
    other.settle();
}

// The fault describes just the answer; the test adds the path and the method.
struct HostileAnswer {
    const char* name;
    nlohmann::json fault;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const HostileAnswer& value, std::ostream* out) {
    *out << value.name;
}

class IdentitySavingHostileAnswer : public IdentitySaving,
                                    public ::testing::WithParamInterface<HostileAnswer> {};

// Three of the four answers carry status 201 and still count as failures: a success status without
// a readable identity in the body must not write settings or announce readiness.
TEST_P(IdentitySavingHostileAnswer, StoresNothingTheServiceDoesNotHold) {
    nlohmann::json fault = GetParam().fault;
    fault["path"] = kIdentities.toStdString();
    fault["method"] = "POST";
    addFault(fault);
    reachRecoveryStep(kPassword);
    save();
    EXPECT_EQ(m_observer->calls, QStringList({"saveStarted", "saveFinished", "saveFailed"}));
    EXPECT_FALSE(m_settings->get(defaultsKeys::currentUserIdentityData).has_value());
    EXPECT_EQ(*m_readyNotifications, 0);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    IdentitySaving, IdentitySavingHostileAnswer,
    ::testing::Values(HostileAnswer{"errorBody", {{"status", 400}, {"body", "{\"errors\": [1, 2"}}},
                      HostileAnswer{"successWithGarbage",
                                    {{"status", 201}, {"body", "<html>no identity</html>"}}},
                      HostileAnswer{"successCutShort", {{"status", 201}, {"cut_body_at", 10}}},
                      HostileAnswer{
                          "oversizedSuccess",
                          {{"status", 201}, {"body", std::string(3 * 1024 * 1024, 'x')}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without withUuid the field is removed altogether, not left empty. The salt replaces the stored
// one in every row.
struct BadUser {
    const char* name;
    bool withUuid;
    std::string salt;
};

void PrintTo(const BadUser& value, std::ostream* out) {
    *out << value.name;
}

class IdentitySavingBadUser : public IdentitySaving,
                              public ::testing::WithParamInterface<BadUser> {};

TEST_P(IdentitySavingBadUser, GivesTheGenerationAlertAndNoRequest) {
    nlohmann::json user = m_user;
    if (!GetParam().withUuid) {
        user.erase("uuid");
    }
    user["salt"] = GetParam().salt;
    // Overwrites the user that SetUp stored, before the keys are generated from it.
    m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
    m_viewModel->updatePassword(text(kPassword));
    m_viewModel->continueFromPassword();
    m_viewModel->updateConfirmation(text(kPassword));
    m_viewModel->continueFromConfirmation();
    m_observer->calls.clear();
    bool done = false;
    // The callback runs on failure too, so it can end the wait although no key appears.
    m_viewModel->generateKeys([&] { done = true; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
    EXPECT_EQ(m_observer->calls, QStringList({"generationFailed"}));
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    EXPECT_EQ(m_ownLog.count("Failed to create identity, error: "), 1u);
    m_observer->calls.clear();
    // With no wrapper to send, the save reports saveFailed alone, without a saveStarted before it,
    // and posts() confirms that nothing went out.
    m_viewModel->createUserIdentity();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_observer->calls.isEmpty(); }));
    EXPECT_EQ(m_observer->calls, QStringList({"saveFailed"}));
    EXPECT_TRUE(posts().empty());
}

// Twenty base64 characters without padding carry 20 * 6 / 8 = 15 bytes, and the percent sign is
// not in the base64 alphabet. The noUuid row keeps kSalt, so the uuid is all that it changes.
INSTANTIATE_TEST_SUITE_P(IdentitySaving, IdentitySavingBadUser,
                         ::testing::Values(BadUser{"noUuid", false, kSalt},
                                           BadUser{"fifteenByteSalt", true, "AAECAwQFBgcICQoLDA0O"},
                                           BadUser{"saltNotBase64", true, "%%%"}),
                         [](const auto& info) { return std::string(info.param.name); });
