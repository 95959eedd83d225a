// The invitation and pending-share sources against the emulator, over the real API client.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

#include "ComponentHarness.h"
#include "SharedLocker.h"
#include "sharetest/StoredUser.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "identity/keychain/KeychainService.h"
#include "items/ItemDecryptionHandler.h"
#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationShareInvitesService.h"

using namespace cofferix;
using componenttest::await;

namespace {

// The tests both aim faults at these paths and look up sent requests by them, so they must match
// the client's request paths exactly.
const std::string kItemsPath = "/v2/users/identities/items";
const std::string kSharesPath = "/v2/users/identities/items/shares";

class NotificationSources : public componenttest::ComponentHarness {
protected:
    // gtest builds a new fixture for each test, so the settings file sits in a fresh folder and no
    // user is stored until useAs does it.
    void SetUp() override {
        ComponentHarness::SetUp();
        m_settings = std::make_shared<PersistentStorage>(
            SettingsFile(m_folder.path(), m_log.logger()), m_log.logger());
    }

    // `person` signed in, and stored as the current user unless told.
    void useAs(const componenttest::Person& person, bool stored = true) {
        // With `stored` false there is a session but no current user in the settings. The tests
        // use that to see what each source does without an identity.
        signIn(person);
        if (stored) {
            sharetest::storeUser(*m_settings, person.account.userId, person.email, person.uuid,
                                 person.keyId, m_toolbox->encodeBase64(person.keys.publicKey));
        }
    }

    // Invites an address that has no account yet to the owner's item.
    void invite(const componenttest::TestItem& test, const componenttest::Person& owner,
                const std::string& email) {
        // The address has no identity key to seal the item's key to, so the entry carries only a
        // signature over the email joined directly to the item id. It goes under "pending", and
        // "keys" stays empty.
        const nlohmann::json pending{{"email", email},
                                     {"signature", sign(owner, email + test.item.id)},
                                     {"dek_info", test.item.dekInfo},
                                     {"version", test.item.version}};
        const nlohmann::json share{
            {"item_id", test.item.id},         {"sharer_identity_key_id", owner.keyId},
            {"sharer_email", owner.email},     {"locker_name", "Locker"},
            {"keys", nlohmann::json::array()}, {"pending", nlohmann::json::array({pending})}};
        // This makes the owner the signed-in person, so a test calls useAs for the receiver after
        // its last invite.
        signIn(owner);
        const auto result = run(std::make_shared<ApiRequestBuilderShareItem>(share));
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a share
        // that was not made.
        ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    }

    // The offset belongs to one user id. To give a share a later time, set it for the sharer
    // before inviting.
    void setClockOffset(const componenttest::Person& person, int seconds) {
        const auto answer = apitest::emulatorCall(
            "POST", "/_emulator/clock/" + QString::number(person.account.userId),
            nlohmann::json{{"offset_seconds", seconds}});
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
    }

    // Returns the service by value, over the settings that useAs filled. As a temporary it lives
    // to the end of the full expression, so awaiting its result in the same statement keeps it
    // alive meanwhile.
    NotificationPendingNewUsersService pendingSource() {
        return NotificationPendingNewUsersService(std::make_shared<ShareApiComponent>(m_service),
                                                  m_settings, m_log.logger());
    }

    // Opens values with the real value decryption and the stored user's key pair.
    NotificationShareInvitesService inviteSource(const componenttest::Person& person) {
        // The secret key goes into a new keychain here, while the identity comes from m_settings.
        // Pass the same person to useAs, or the two halves of the key pair will not match.
        auto keychain = KeychainService::create(m_log.logger());
        keychain->saveSecretKey(person.keys.secretKey);
        m_keychain = keychain;
        // Copied so that the lambda below owns its key and does not refer to `person` after this
        // method returns.
        const std::vector<std::uint8_t> publicKey = person.keys.publicKey;
        return NotificationShareInvitesService(
            {.itemsAPI = std::make_shared<ItemsApiComponent>(m_service),
             .persistanceStorage = m_settings,
             .keychainService = m_keychain,
             .decryptItem =
                 [publicKey](const api::LockerItem& item, const CXSecretBytes& key) {
                     return ItemValueDecryptionHandler().decryptValue(item, publicKey, key);
                 },
             .logger = &m_log.logger()});
    }

    // Declared before m_settings and so destroyed after it: the folder is still there when the
    // fixture lets go of the storage.
    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStorage> m_settings;
    std::shared_ptr<KeychainServiceProtocol> m_keychain;
};

TEST_F(NotificationSources, PendingSharesOfANewAddressComeNewestFirstWithTheSharer) {
    const componenttest::Person sharer = newPerson();
    // A random address keeps shares made by other tests out of this listing, which must hold
    // exactly two.
    const std::string address =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@example.com";
    const componenttest::TestItem earlier = createItem(sharer);
    const componenttest::TestItem later = createItem(sharer);
    ASSERT_NO_FATAL_FAILURE(invite(earlier, sharer, address));
    // Without the shift both invitations would be made almost at the same time, and the order of
    // the messages would prove little.
    ASSERT_NO_FATAL_FAILURE(setClockOffset(sharer, 3600));
    ASSERT_NO_FATAL_FAILURE(invite(later, sharer, address));
    // The account is made after both invitations, which is what makes them pending shares of a new
    // user.
    const componenttest::Person invited = newPersonAt(address);
    m_userIds.insert(std::to_string(invited.account.userId));
    useAs(invited);

    const auto outcome = await(pendingSource().newUserPendingSharesInvites());
    ASSERT_TRUE(outcome.completed);
    ASSERT_EQ(outcome.values.size(), 1u);
    const auto& messages = outcome.values[0];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].itemUUID, later.item.id);
    EXPECT_EQ(messages[1].itemUUID, earlier.item.id);
    // Measured from the earlier to the later message, so a wrong order would give a negative
    // number. If the second invitation follows 2 seconds after the first, the result is 3600 + 2 =
    // 3602, within the 10 seconds allowed either way.
    const qint64 apart = messages[1].updatedAtDate.secsTo(messages[0].updatedAtDate);
    EXPECT_GE(apart, 3590);
    EXPECT_LE(apart, 3610);
    for (const NotificationCenterMessage& message : messages) {
        EXPECT_EQ(message.sharerEmail, sharer.email);
        // The invitation did send "Locker" as locker_name, but a message from a pending share
        // carries no name.
        EXPECT_EQ(message.lockerName, std::nullopt);
        EXPECT_EQ(message.shareStatus, NotificationCenterMessageType::waitingForShareSourceToLogin);
    }
    // Compared as a list of pairs, so the order of the parameters counts as well as their values.
    const std::vector<std::pair<std::string, std::string>> query = {
        {"receiver_user_id", std::to_string(invited.account.userId)}, {"with_keys", "false"}};
    EXPECT_EQ(sentQuery(kSharesPath), query);
}

// Of five entries two remain. The one with deleted_at, the one without a sharer and the one with a
// "T" in its date drop out, yet only two log lines are expected, because a withdrawn share is not
// a decoding failure.
TEST_F(NotificationSources, PendingSharesKeepOnlyWholeEntries) {
    useAs(me);
    const nlohmann::json listing = nlohmann::json::array({
        {{"type", "pending"},
         {"item_id", "ABC-Upper"},
         {"sharer_email", "b@example.com"},
         {"created_at", "2021-05-04 10:00:00"}},
        {{"type", "pending"},
         {"item_id", "withdrawn"},
         {"sharer_email", "b@example.com"},
         {"created_at", "2021-05-04 12:00:00"},
         {"deleted_at", "2021-05-04 12:30:00"}},
        {{"type", "pending"}, {"item_id", "no-sharer"}, {"created_at", "2021-05-04 12:00:00"}},
        {{"type", "pending"},
         {"item_id", "letter-t"},
         {"sharer_email", "b@example.com"},
         {"created_at", "2021-05-04T12:00:00"}},
        {{"type", "pending"},
         {"item_id", "newest"},
         {"sharer_email", "b@example.com"},
         {"created_at", "2021-05-04 11:00:00"}},
    });
    // A fault with status 200 does not fail the request; it puts this listing in place of the
    // emulator's own answer.
    addFault({{"method", "GET"}, {"path", kSharesPath}, {"status", 200}, {"body", listing.dump()}});
    const auto outcome = await(pendingSource().newUserPendingSharesInvites());
    ASSERT_EQ(outcome.values.size(), 1u);
    std::vector<std::string> ids;
    for (const NotificationCenterMessage& message : outcome.values[0]) {
        ids.push_back(message.itemUUID);
    }
    // The listing has the 10:00 entry first and the 11:00 entry last, so this order comes from
    // sorting by date. "ABC-Upper" also shows that ids are put in lower case.
    EXPECT_EQ(ids, (std::vector<std::string>{"newest", "abc-upper"}));
    EXPECT_EQ(m_log.count("Unable to decode notification message from pending shares "), 2u);
}

// A missing user is no error for this source: the request still goes out, just without
// receiver_user_id. The invitations source treats the same state as a failure.
TEST_F(NotificationSources, PendingSharesWithoutAStoredUserAskWithKeysAlone) {
    useAs(me, false);
    const auto outcome = await(pendingSource().newUserPendingSharesInvites());
    EXPECT_TRUE(outcome.completed);
    const std::vector<std::pair<std::string, std::string>> query = {{"with_keys", "false"}};
    EXPECT_EQ(sentQuery(kSharesPath), query);
}

TEST_F(NotificationSources, AnInvitationShowsTheLockerTheSharerAndTheValuesId) {
    const componenttest::Person sharer = newPerson();
    // shareLocker seals the item's real private key to the recipient, so this value can be opened,
    // unlike the one shared through shareTo below.
    const auto valueId =
        listtest::shareLocker({sharer.email, sharer.keyId, sharer.keys, sharer.account.token},
                              {me.email, me.keyId, me.keys.publicKey}, "Holiday photos");
    ASSERT_TRUE(valueId);
    // A second invitation whose value does not open for this user.
    ASSERT_TRUE(std::holds_alternative<QByteArray>(shareTo(createItem(sharer), sharer, me)));
    useAs(me);
    const auto outcome = await(inviteSource(me).shareInvites());
    ASSERT_TRUE(outcome.completed);
    ASSERT_EQ(outcome.values.size(), 1u);
    ASSERT_EQ(outcome.values[0].size(), 1u);
    const NotificationCenterMessage& message = outcome.values[0][0];
    EXPECT_EQ(message.lockerName, "Holiday photos");
    EXPECT_EQ(message.sharerEmail, sharer.email);
    // This is the id inside the encrypted value, which differs from the id of the item that
    // carries it. A match shows that the value was really opened.
    EXPECT_EQ(message.itemUUID, *valueId);
    EXPECT_EQ(message.shareStatus, NotificationCenterMessageType::newInvite);
    // The absolute difference allows the emulator's clock to be ahead or behind, up to ten
    // minutes.
    EXPECT_LT(std::abs(message.updatedAtDate.secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_EQ(m_log.count("Unable to decode notification message from itemKey "), 1u);
}

TEST_F(NotificationSources, InvitationsWithoutAnIdentityFailAtOnce) {
    useAs(me, false);
    const auto outcome = await(inviteSource(me).shareInvites());
    EXPECT_TRUE(outcome.failedWith(CommonError::Case::userNotFound));
    // The empty list of sent requests shows that the identity is checked before anything goes to
    // the service.
    EXPECT_TRUE(sent(kItemsPath).empty());
}

TEST_F(NotificationSources, InvitationsThatDoNotOpenAreLeftOutAndAcceptedKeysNeverShow) {
    const componenttest::Person sharer = newPerson();
    for (int i = 0; i < 2; ++i) {
        const componenttest::TestItem shared = createItem(sharer);
        // The grant's sealed key is no key of the recipient's: its value does not open.
        ASSERT_TRUE(std::holds_alternative<QByteArray>(shareTo(shared, sharer, me)));
    }
    (void)createItem(me);  // the user's own locker: an accepted key
    useAs(me);
    const auto outcome = await(inviteSource(me).shareInvites());
    ASSERT_TRUE(outcome.completed);
    // One delivery holding an empty list: the source still answers when no invitation can be
    // shown.
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_TRUE(outcome.values[0].empty());
    // Two lines for the two grants and none for the user's own item, so the accepted key is passed
    // over without a decoding attempt that fails.
    EXPECT_EQ(m_log.count("Unable to decode notification message from itemKey "), 2u);
    // The decryption's own error, not a key or date that did not read.
    EXPECT_EQ(m_log.count("itemKey Error - failed to decode"), 0u);
}

TEST_F(NotificationSources, AFailedItemsRequestFailsTheInvitationsWithALine) {
    useAs(me);
    addFault({{"method", "GET"}, {"path", kItemsPath}, {"status", 500}});
    const auto outcome = await(inviteSource(me).shareInvites());
    // A failed request ends the stream with an error, whereas a single value that does not open
    // only costs its own message.
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(m_log.count("Unable to fetch notification message from itemKey "), 1u);
}

}  // namespace
