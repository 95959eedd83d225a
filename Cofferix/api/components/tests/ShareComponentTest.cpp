/*
 * Exercises the share component from the receiving side of a share. The fixture creates an item,
 * shares it with a new person and then signs in as that person, so a test that needs the owner has
 * to sign in again. Each signed action uses one timestamp twice, in the signature and as an
 * argument of the call. Results are awaited as streams, and the requests recorded by the emulator
 * show what was really sent.
 */
#include <gtest/gtest.h>

#include "ComponentHarness.h"
#include "api/components/ShareApiComponent.h"
#include "api/records/JsonWriter.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

// The listing's parameters with their key list: each member only when present.
struct SharesQuery {
    std::optional<std::int64_t> sharerUserId;
    std::optional<std::int64_t> receiverUserId;
    std::optional<bool> withKeys;

    // An empty member leaves no key at all, not a null. With only withKeys set to true the result
    // is {"with_keys": true}.
    void write(api::JsonObjectWriter& w) const {
        w.optional("sharer_user_id", sharerUserId);
        w.optional("receiver_user_id", receiverUserId);
        w.optional("with_keys", withKeys);
    }
};

constexpr const char* kShares = "/v2/users/identities/items/shares";

class ShareComponentTest : public ComponentHarness {
public:
    // The order matters: the base fixture supplies the owner, the item must exist before it is
    // shared, and the switch of account comes last so that the tests start as the recipient.
    void SetUp() override {
        ComponentHarness::SetUp();
        m_item = createItem(me);
        m_recipient = newPerson();
        ASSERT_TRUE(std::holds_alternative<QByteArray>(shareTo(m_item, me, m_recipient)));
        signIn(m_recipient);
    }

    // One action of the recipient on the item, signed for `signedAction`.
    json body(const std::string& timestamp, const std::string& signedAction) const {
        // The signed action is a parameter of its own, independent of the endpoint the body is
        // sent to, which lets a test present a signature made for a different action.
        return {{"identity_key_id", m_recipient.keyId},
                {"items",
                 json::array({actionItem(m_recipient, timestamp, signedAction, m_item.item.id)})}};
    }

    // A fault rule for the recipient's requests.
    void addRecipientFault(json rule) {
        // Ties the rule to the recipient's account. The numeric id is written as text.
        rule["user_id"] = std::to_string(m_recipient.account.userId);
        addFault(std::move(rule), false);
    }

    std::shared_ptr<ShareApiComponent> m_shares = std::make_shared<ShareApiComponent>(m_service);
    TestItem m_item;
    Person m_recipient;
};

TEST_F(ShareComponentTest, OnlyWithKeysSendsTheSingleKey) {
    const auto outcome = await(m_shares->getShares(api::writeValue(SharesQuery{.withKeys = true})));
    ASSERT_EQ(outcome.values.size(), 1u);
    ASSERT_EQ(outcome.values[0].size(), 1u);
    EXPECT_EQ(outcome.values[0][0].itemId, m_item.item.id);
    ASSERT_TRUE(outcome.values[0][0].keys.has_value());
    // The boolean travels as the text "true", and the two ids that were not set add no empty
    // parameters to the query.
    EXPECT_EQ(sentQuery(kShares),
              (std::vector<std::pair<std::string, std::string>>{{"with_keys", "true"}}));
}

TEST_F(ShareComponentTest, AcceptAndLeaveAreTakenWithTheirSignatures) {
    const std::string timestamp = nowMilliseconds();
    json accept = body(timestamp, "accept");
    // The signature is lifted out of the generated body, so the typed request carries the one made
    // for "accept" with this very timestamp.
    api::ShareAcceptItemRequest request{
        m_recipient.keyId,
        {{m_item.item.id, false, accept["items"][0]["action_signature"].get<std::string>()}}};
    EXPECT_TRUE(
        await(m_shares->acceptShares(request, QString::fromStdString(timestamp))).completed);
    // Leaving is signed as "remove-all", and its elements carry their own identity_key_id, where
    // the accept request names the key once for all its items.
    const auto leave = body(timestamp, "remove-all")["items"][0];
    EXPECT_TRUE(await(m_shares->leaveShares(
                          json::array({{{"item_id", m_item.item.id},
                                        {"identity_key_id", m_recipient.keyId},
                                        {"action_signature", leave["action_signature"]}}}),
                          QString::fromStdString(timestamp)))
                    .completed);
    const auto sentAccept = sent(std::string(kShares) + "/accept");
    ASSERT_EQ(sentAccept.size(), 1u);
    // Both sides are compared as parsed JSON, so member order and spacing do not matter.
    EXPECT_EQ(json::parse(sentAccept[0]["body"].get<std::string>()), api::writeValue(request));
}

TEST_F(ShareComponentTest, TheOwnerRemovesWithItsSignature) {
    // Removing others is the owner's action, while SetUp left the recipient signed in.
    signIn(me);
    const std::string timestamp = nowMilliseconds();
    // The signed text is the timestamp, the action and the item id joined without separators. The
    // signature is the owner's, and "keys" names the recipient's key whose access ends.
    const json element{{"item_id", m_item.item.id},
                       {"identity_key_id", me.keyId},
                       {"action_signature", sign(me, timestamp + "remove" + m_item.item.id)},
                       {"keys", json::array({{{"identity_key_id", m_recipient.keyId}}})},
                       {"pending", json::array()}};
    EXPECT_TRUE(await(m_shares->removeUsersFromShare(json::array({element}),
                                                     QString::fromStdString(timestamp)))
                    .completed);
    const auto requests = sent("/v2/users/identities/items/share");
    // SetUp's own share went to the same path, so the removal is the second entry and is told
    // apart by its method.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["method"], "DELETE");
    EXPECT_EQ(requests[1]["status"], 200);
}

TEST_F(ShareComponentTest, AnActionSignedForAnotherIsRefused) {
    const std::string timestamp = nowMilliseconds();
    // The signature itself is genuine but covers "reject". Sent to the accept endpoint it does not
    // match the action, and the answer is 400.
    const auto signedForReject = body(timestamp, "reject")["items"][0];
    api::ShareAcceptItemRequest request{
        m_recipient.keyId,
        {{m_item.item.id, false, signedForReject["action_signature"].get<std::string>()}}};
    const auto outcome = await(m_shares->acceptShares(request, QString::fromStdString(timestamp)));
    ASSERT_TRUE(outcome.commonError().has_value());
    EXPECT_EQ(outcome.commonError()->responseStatus(), 400);
}

TEST_F(ShareComponentTest, ARejectAnsweredWithoutJsonSucceeds) {
    // The status alone decides the outcome here: the component completes on 200 without reading
    // the body as JSON.
    addRecipientFault({{"path", std::string(kShares) + "/reject"},
                       {"status", 200},
                       {"body", "this is not JSON"},
                       {"after", true}});
    const std::string timestamp = nowMilliseconds();
    EXPECT_TRUE(
        await(m_shares->rejectShares(body(timestamp, "reject"), QString::fromStdString(timestamp)))
            .completed);
}

TEST_F(ShareComponentTest, OneBadElementFailsTheWholeList) {
    addRecipientFault({{"path", kShares},
                       {"status", 200},
                       {"body", json::array({json::object(), {{"acls", {"admin"}}}}).dump()}});
    // Decoding is all or nothing for this listing. No partial list is emitted before the
    // DecodingError, so a caller cannot mistake a shortened list for the full one.
    const auto outcome = await(m_shares->getShares(json::object()));
    EXPECT_TRUE(outcome.values.empty());
    EXPECT_TRUE(rx::errorAs<api::DecodingError>(outcome.error).has_value());
}

TEST_F(ShareComponentTest, ABodyThatDoesNotEncodeIsNotSent) {
    const std::string timestamp = nowMilliseconds();
    json broken = body(timestamp, "reject");
    // A lone 0xff byte is not valid UTF-8. The JSON library accepts it on assignment and throws
    // only when the value is dumped, so the failure appears while the component encodes the body.
    broken["identity_key_id"] = "\xff";
    EXPECT_TRUE(await(m_shares->rejectShares(broken, QString::fromStdString(timestamp)))
                    .failedWith(CommonError::Case::jsonParsingFailed));
    EXPECT_TRUE(await(m_shares->leaveShares(json::array({broken}), std::nullopt))
                    .failedWith(CommonError::Case::jsonParsingFailed));
    // An object in place of the list of elements is refused with the same error as text that
    // cannot be encoded.
    EXPECT_TRUE(await(m_shares->leaveShares(json::object(), std::nullopt))
                    .failedWith(CommonError::Case::jsonParsingFailed));
    // The errors above must arise before the network is reached, so neither endpoint may have
    // recorded a request.
    EXPECT_TRUE(sent(std::string(kShares) + "/reject").empty());
    EXPECT_TRUE(sent("/v2/users/identities/items/share/all").empty());
}

}  // namespace
}  // namespace componenttest
