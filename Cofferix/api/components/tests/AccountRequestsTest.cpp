/*
 * Runs the account, organisation and identity requests against the emulator and checks both the
 * decoded answer and what the emulator logged as sent. Tests first seed the emulator through its
 * "/_emulator" paths, then run a request or a component, then read the log back with sent or
 * sentQuery. The organisation tests share a fixture that seeds a fresh organisation and fixes the
 * clock, so that signed timestamps can be predicted.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QUuid>

#include "ComponentHarness.h"
#include "api/ApiRequests.h"
#include "api/components/AccountRequests.h"
#include "api/components/EcpSettingsApiComponent.h"
#include "api/components/IdentitiesApiComponent.h"
#include "api/components/UserRequests.h"
#include "api/components/UsersApiComponent.h"
#include "api/records/ContainersCount.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

// An error result becomes JSON null, so a failed request shows up as a failed comparison and not
// as an exception from std::get.
json bodyOf(const RequestResult& result) {
    const auto* bytes = std::get_if<QByteArray>(&result);
    return bytes ? json::parse(bytes->toStdString()) : json();
}

using AccountRequestsTest = ComponentHarness;

TEST_F(AccountRequestsTest, TheTokenExchangeSendsItsThreeValuesEncodedInTheQueryOnce) {
    // Characters that a form decoder reads differently unless they are encoded.
    const std::string verifier = "v+/=&? " + QUuid::createUuid().toString().toStdString();
    // The challenge is the hex SHA-256 of the verifier, so a verifier altered on its way through
    // the query would no longer hash to it.
    const std::string challenge =
        QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    const json login = bodyOf(run(std::make_shared<APIRequestBuilderLoginUrl>(
        challenge, "https://ok", "https://new", "https://failed", false)));
    const std::string attempt = login["attempt"].get<std::string>();
    // Stands in for the user finishing the sign-in in a browser; the exchange token comes from
    // this answer.
    const auto completed =
        apitest::emulatorCall("POST", "/_emulator/accounts/oauth/complete",
                              json{{"attempt", attempt}, {"user_id", m_account.userId}});
    ASSERT_EQ(completed.status, 200);
    const auto exchange = std::make_shared<APIRequestBuilderAuthentication>(
        attempt, verifier, completed.body["exchange_token"].get<std::string>());

    EXPECT_TRUE(bodyOf(run(exchange)).contains("renew_token"));
    // The same request object is sent a second time to show that one attempt can be exchanged only
    // once.
    const auto again = run(exchange);
    ASSERT_TRUE(std::holds_alternative<CommonError>(again));
    EXPECT_EQ(std::get<CommonError>(again).backendErrorCode(), 1103);

    // This attempt's exchanges only: other programs sign in at the same emulator meanwhile.
    nlohmann::json requests = nlohmann::json::array();
    for (const auto& entry : sent("/v1/users/oauth/token")) {
        // The query has to begin with this attempt, and the closing "&" keeps out a longer id that
        // merely starts with the same characters.
        if (entry.value("query", std::string()).find("attempt=" + attempt + "&") == 0) {
            requests.push_back(entry);
        }
    }
    // Both exchanges are in the log, the accepted one and the refused one.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["body_size"], 0);
    // The log shows the two confidential values masked, so this checks the names, their order and
    // that nothing else was added.
    EXPECT_EQ(requests[0]["query"], "attempt=" + attempt + "&exchange_token=***&verifier=***");
}

// A new account has no containers, and the zero from the count is used as the limit. It has to
// travel as "0" and not be dropped as if no limit had been given.
TEST_F(AccountRequestsTest, ACountOfNoContainersListsWithLimitZero) {
    const auto count = api::decodeJson<api::ContainersCount>(
        bodyOf(run(ApiRequestBuilderGetContainerGuids::count())));
    EXPECT_EQ(count.count, 0);
    EXPECT_EQ(bodyOf(run(std::make_shared<ApiRequestBuilderGetContainerGuids>(count.count))),
              json::array());
    // The count request does not disturb this check, because sent compares the whole path and
    // "/v1/users/containers/count" is a different one.
    EXPECT_EQ(sentQuery("/v1/users/containers"),
              (std::vector<std::pair<std::string, std::string>>{{"limit", "0"}, {"offset", "0"}}));
    EXPECT_EQ(sent("/v1/users/containers/count")[0]["query"], "");
}

TEST_F(AccountRequestsTest, BrokerCredentialsAreAskedForWithThePlatformNumber) {
    const json credentials{
        {"endpoint", "mqtts://127.0.0.1:8883"}, {"username", "u"}, {"password", "p"}};
    // The emulator is given the credentials for this user first, so the answer can be compared
    // with known values.
    apitest::emulatorCall("POST", "/_emulator/notifications/" + QString::number(m_account.userId),
                          credentials);
    EXPECT_EQ(bodyOf(run(std::make_shared<ApiRequestBuilderNotificationParameters>("uid"))),
              credentials);
    EXPECT_EQ(json::parse(sent("/v1/notifications/tokens")[0]["body"].get<std::string>()),
              (json{{"app_user_uid", "uid"}, {"platform_id", 100}}));
}

// Seeds an organisation with two members, the signed-in account and a colleague. The random id
// keeps runs apart on an emulator that other programs use too. The base SetUp must come first,
// since it provides the account and what newPerson needs.
class OrganizationTest : public ComponentHarness {
public:
    void SetUp() override {
        ComponentHarness::SetUp();
        m_organization = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        m_colleague = newPerson();
        const auto seeded = apitest::emulatorCall(
            "POST", "/_emulator/organizations",
            json{{"organization_uuid", m_organization},
                 {"settings", {{"guest_sharing", true}, {"auto_lock", "1 hour"}}},
                 {"members",
                  {std::to_string(m_account.userId), std::to_string(m_colleague.account.userId)}}});
        ASSERT_EQ(seeded.status, 201);
    }

    // The 700 milliseconds tell rounding down from rounding to nearest: for second 5 the clock
    // reads 5.7, which must be sent as 5, while rounding would give 6.
    std::chrono::system_clock::time_point m_now =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
        std::chrono::milliseconds(700);
    std::string m_organization;
    Person m_colleague;
};

TEST_F(OrganizationTest, TheSettingsAreReadWithTheSignedSecond) {
    // The component gets the fixed clock, so the test can work out the same timestamp and
    // signature on its own.
    EcpSettingsApiComponent settings(m_service, m_toolbox, [this] { return m_now; });
    const auto outcome = await(settings.getSettings(m_organization, nullptr, me.keys.secretKey));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(outcome.values[0].guestSharing, true);
    EXPECT_EQ(outcome.values[0].autoLock, EcpSettingsBody::AutoLock::oneHour);
    const std::string seconds =
        std::to_string(std::chrono::floor<std::chrono::seconds>(m_now).time_since_epoch().count());
    const auto request = sent(APIGetRequestEcpSettings::kPath);
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0]["query"], "organization_uuid=" + m_organization);
    std::map<std::string, std::string> headers;
    // The log holds headers as name and value pairs; the map makes them accessible by name.
    for (const auto& pair : request[0]["headers"]) {
        headers[pair[0]] = pair[1];
    }
    EXPECT_EQ(headers["X-Authorization-Timestamp"], seconds);
    // The signed text is timestamp, method and path without separators, for second 5
    // "5GET/v1/ecp/settings"; the query is not part of it. Comparing signatures relies on the same
    // key and text giving the same signature.
    EXPECT_EQ(headers["X-Authorization-Action-Signature"],
              sign(me, seconds + "GET/v1/ecp/settings"));
}

TEST_F(OrganizationTest, AnAutoLockOutsideTheEightFailsTheSettingsRead) {
    EcpSettingsApiComponent settings(m_service, m_toolbox, [this] { return m_now; });
    // The first value differs from a valid text only in one capital letter, the second is a number
    // instead of a text. The valid guest_sharing beside it shows that no partly read settings are
    // delivered.
    for (const json& autoLock : {json("4 Hours"), json(240)}) {
        const auto seeded = apitest::emulatorCall(
            "POST", "/_emulator/organizations",
            json{{"organization_uuid", m_organization},
                 {"settings", {{"guest_sharing", true}, {"auto_lock", autoLock}}}});
        ASSERT_EQ(seeded.status, 201);
        const auto outcome =
            await(settings.getSettings(m_organization, nullptr, me.keys.secretKey));
        EXPECT_TRUE(outcome.values.empty()) << autoLock;
        EXPECT_TRUE(rx::errorAs<api::DecodingError>(outcome.error).has_value()) << autoLock;
    }
}

TEST_F(OrganizationTest, ATimestampChangedAfterSigningIsRefused) {
    const std::string seconds =
        std::to_string(std::chrono::floor<std::chrono::seconds>(m_now).time_since_epoch().count());
    // Built by hand because the component would sign the very timestamp it sends. Here the
    // signature covers the second itself while the header carries that second plus one.
    const auto altered = run(std::make_shared<APIGetRequestEcpSettings>(
        json{{"organization_uuid", m_organization}}, QString::number(std::stoll(seconds) + 1),
        QString::fromStdString(sign(me, seconds + "GET/v1/ecp/settings"))));
    ASSERT_TRUE(std::holds_alternative<CommonError>(altered));
    EXPECT_EQ(std::get<CommonError>(altered).responseStatus(), 400);
}

TEST_F(OrganizationTest, ASigningFailureSendsNothing) {
    EcpSettingsApiComponent settings(m_service, m_toolbox, [this] { return m_now; });
    // Ten bytes are too short for a signing key, so the failure arises before there is a request
    // to send.
    const CXSecretBytes shortKey(std::vector<std::uint8_t>(10, 1));
    EXPECT_TRUE(await(settings.getSettings(m_organization, nullptr, shortKey))
                    .failedWith(CommonError::Case::signSignatureFailed));
    EXPECT_TRUE(sent(APIGetRequestEcpSettings::kPath).empty());
}

// Asks about a fellow member, a user outside the organisation and an address without an account,
// and expects each in its own group. The colleague is then asked about again through the personal
// endpoint, where the answer files the address under B2B.
TEST_F(OrganizationTest, AddressesAreSortedByKindOfUser) {
    const Person outsider = newPerson();
    EcpUsersApiComponent members(m_service);
    const auto organization = await(members.validateEmails(
        {m_organization, {m_colleague.email, outsider.email, "nobody@example.com"}}, nullptr));
    ASSERT_EQ(organization.values.size(), 1u);
    EXPECT_EQ(organization.values[0].emailsBelongToOrganization,
              std::vector<std::string>{m_colleague.email});
    EXPECT_EQ(organization.values[0].emailsB2C, std::vector<std::string>{outsider.email});
    EXPECT_EQ(organization.values[0].emailsNonUsers,
              std::vector<std::string>{"nobody@example.com"});

    UsersApiComponent users(m_service);
    const auto personal = await(users.requestEmailValidation({m_colleague.email}, nullptr));
    ASSERT_EQ(personal.values.size(), 1u);
    EXPECT_EQ(personal.values[0].emailsB2B, std::vector<std::string>{m_colleague.email});
}

TEST_F(OrganizationTest, TrustKeysComeOnlyForAddressesWithAnIdentityAndFailAsAWhole) {
    IdentitiesApiComponent identities(m_service);
    const auto outcome =
        await(identities.fetchTrustKeys({m_colleague.email, "nobody@example.com"}, nullptr));
    ASSERT_EQ(outcome.values.size(), 1u);
    // The address without an identity is simply left out of the answer and causes no error.
    ASSERT_EQ(outcome.values[0].size(), 1u);
    EXPECT_EQ(outcome.values[0][0].identityKeyId, m_colleague.keyId);
    EXPECT_EQ(outcome.values[0][0].publicKey, m_toolbox->encodeBase64(m_colleague.keys.publicKey));

    // The injected answer has status 200, so the error can only come from decoding: its one entry
    // lacks the public key.
    addFault({{"path", "/v2/users/identities/trust/keys"},
              {"status", 200},
              {"body", json::array({{{"identity_key_id", "k"}, {"email", "e"}}}).dump()}});
    EXPECT_TRUE(rx::errorAs<api::DecodingError>(
                    await(identities.fetchTrustKeys({m_colleague.email}, nullptr)).error)
                    .has_value());
}

}  // namespace
}  // namespace componenttest
