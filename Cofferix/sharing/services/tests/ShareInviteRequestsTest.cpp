/*
 * Runs accepting and declining of an invitation against the emulator, from the service down to the
 * recorded HTTP requests. In the tests `me` first shares an item with a new person, then useDevice
 * turns the device into that person's, and only then is the invitation answered. The results are
 * read back from the recipient's listing and from the requests that were sent.
 */
#include <gtest/gtest.h>

#include "ComponentHarness.h"
#include "VexoLogger/Logger.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ShareApiComponent.h"
#include "api/records/CofferixItems.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "sharetest/StoredUser.h"
#include "sharing/services/ShareInviteService.h"
#include "shell/app/ServiceRegistration.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

constexpr const char* kAccept = "/v2/users/identities/items/shares/accept";
constexpr const char* kReject = "/v2/users/identities/items/shares/reject";

// The invitation service as the program's registration makes it, over this case's client.
class ShareInviteRequests : public ComponentHarness {
public:
    void SetUp() override {
        // This comes ahead of everything else because useDevice writes to
        // PersistentStorage::shared(), which does not belong to one fixture.
        sharetest::useOwnSettingsFolder();
        ComponentHarness::SetUp();
        // The API component and the keychain are stored before the registration rows run, so they
        // are in place whether a row looks them up at once or later.
        m_set.store<ShareApiComponentProtocol>(std::make_shared<ShareApiComponent>(m_service));
        m_set.store<KeychainServiceProtocol>(m_keychain);
        for (const RegistrationRow& row : registrationTable()) {
            // Rows are picked by name, and the rest of the table is left out. If one of these
            // names changes in the table, its row is passed over without a message here and the
            // service is not registered.
            if (row.name == "ShareCommonPayloadProtocol" ||
                row.name == "ShareInviteServiceProtocol") {
                row.store(m_set);
            }
        }
        m_invites = m_set.require<ShareInviteServiceProtocol>();
        m_recipient = newPerson();
    }
    void TearDown() override { m_keychain->removeSecretKey(); }

    // `person` signed in on this device: its token, its stored user and its secret key.
    void useDevice(const Person& person, bool withIdentityKeys = true) {
        signIn(person);
        sharetest::storeUser(*PersistentStorage::shared(), person.account.userId, person.email,
                             person.uuid,
                             withIdentityKeys ? std::optional(person.keyId) : std::nullopt,
                             m_toolbox->encodeBase64(person.keys.publicKey));
        m_keychain->saveSecretKey(person.keys.secretKey);
    }

    // The tests call this before useDevice, while the device is still the sharer's. It uses EXPECT
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    TestItem sharedWithRecipient() {
        TestItem item = createItem(me);
        EXPECT_TRUE(std::holds_alternative<QByteArray>(shareTo(item, me, m_recipient)));
        return item;
    }

    api::CofferixItems listingOf(const Person& person) {
        const auto answer = run(APIRequestIdentityItems::initFolder(person.uuid));
        EXPECT_TRUE(std::holds_alternative<QByteArray>(answer));
        const QByteArray* body = std::get_if<QByteArray>(&answer);
        // If the request failed, body is null and an empty object is decoded in its place, so the
        // null pointer is not read.
        return api::decodeJson<api::CofferixItems>(
            body ? std::string_view(body->constData(), body->size()) : std::string_view("{}"));
    }

    DependencySet m_set;
    std::shared_ptr<KeychainService> m_keychain = KeychainService::create(vexo::appLogger());
    std::shared_ptr<ShareInviteServiceProtocol> m_invites;
    Person m_recipient;
};

TEST_F(ShareInviteRequests, AcceptGrantsTheShareWithTheSignedStamp) {
    const TestItem item = sharedWithRecipient();
    useDevice(m_recipient);
    const auto outcome = await(m_invites->accept(item.item.id));
    ASSERT_TRUE(outcome.completed) << (outcome.commonError() ? outcome.commonError()->what() : "");
    EXPECT_EQ(outcome.values.size(), 1u);

    const api::CofferixItems listing = listingOf(m_recipient);
    // The recipient is a new person made in SetUp, so the shared item is the one entry expected.
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.items[0].id, item.item.id);
    ASSERT_TRUE(listing.items[0].itemKey.status);
    EXPECT_EQ(api::rawText(*listing.items[0].itemKey.status), "accepted");

    const json requests = sent(kAccept);
    ASSERT_EQ(requests.size(), 1u);
    const json body = json::parse(requests[0]["body"].get<std::string>());
    EXPECT_EQ(body["identity_key_id"], m_recipient.keyId);
    ASSERT_EQ(body["items"].size(), 1u);
    EXPECT_EQ(body["items"][0]["item_id"], item.item.id);
    EXPECT_EQ(body["items"][0]["always"], false);
    // Collects every matching header and does not stop at the first, so that a stamp sent twice
    // fails the size check.
    std::vector<std::string> stamps;
    for (const auto& header : requests[0]["headers"]) {
        if (header[0] == "X-Authorization-Timestamp") {
            stamps.push_back(header[1]);
        }
    }
    ASSERT_EQ(stamps.size(), 1u);
    const std::string& stamp = stamps[0];
    const auto signature = m_toolbox->core().base64Decode(
        body["items"][0]["action_signature"].get<std::string>(), CXBase64Variant::standard);
    ASSERT_TRUE(signature.ok());
    // The text is rebuilt with the stamp from the header. This proves that the stamp sent and the
    // stamp signed are the same one, which a signature made over a second reading of the clock
    // would not pass.
    EXPECT_TRUE(m_toolbox->core().verifyText(m_recipient.keys.publicKey,
                                             stamp + "accept" + item.item.id, signature.value()));
}

TEST_F(ShareInviteRequests, DeclineRemovesTheGrantAndLeavesARemovedShare) {
    // Two items are shared so that declining one can be seen to leave the accepted one alone.
    const TestItem accepted = sharedWithRecipient();
    const TestItem declined = sharedWithRecipient();
    useDevice(m_recipient);
    ASSERT_TRUE(await(m_invites->accept(accepted.item.id)).completed);
    ASSERT_TRUE(await(m_invites->decline(declined.item.id)).completed);

    const api::CofferixItems listing = listingOf(m_recipient);
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.items[0].id, accepted.item.id);
    // The declined item does not just vanish from the listing: it moves from items to
    // itemsRemovedShare.
    ASSERT_EQ(listing.itemsRemovedShare.size(), 1u);
    EXPECT_EQ(listing.itemsRemovedShare[0].id, declined.item.id);
    const json requests = sent(kReject);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["status"], 200);
}

TEST_F(ShareInviteRequests, WithoutIdentityKeysNothingIsSent) {
    const TestItem item = sharedWithRecipient();
    useDevice(m_recipient, false);
    EXPECT_TRUE(await(m_invites->accept(item.item.id)).failedWith(CommonError::Case::userNotFound));
    EXPECT_TRUE(
        await(m_invites->decline(item.item.id)).failedWith(CommonError::Case::userNotFound));
    // userNotFound alone would not show when the call failed. The empty request logs show that it
    // stopped before anything went out.
    EXPECT_TRUE(sent(kAccept).empty());
    EXPECT_TRUE(sent(kReject).empty());
}

}  // namespace
}  // namespace componenttest
