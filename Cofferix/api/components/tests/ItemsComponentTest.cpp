/*
 * Checks the items requests and the components that send them, from the parameters a request is
 * built with to what a caller receives. The plain tests inspect requests without sending them. The
 * fixture tests either let the emulator answer or replace its listing with a prepared one, then
 * await the component's stream or run a request directly, and read the request log where the sent
 * form matters. Items come from the harness with real keys and signatures, which the service needs
 * to accept them.
 */
#include <gtest/gtest.h>

#include "ComponentHarness.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "api/components/ShareApiComponent.h"
#include "api/records/CofferixItems.h"
#include "api/records/JsonWriter.h"

namespace componenttest {
namespace {

using namespace cofferix;
using json = nlohmann::json;

TEST(ItemFormsTest, EachFormCarriesExactlyItsParameters) {
    // An absent with_secrets and one set to false are different forms: initItem(false, ...) leaves
    // the key out, while initFiltered writes it as false. Comparing the whole object catches a key
    // too many as well as a missing one.
    const json folder = json::array({"folder"});
    const std::vector<std::pair<ApiRequest, json>> table = {
        {APIRequestIdentityItems::initItem(false, "id"),
         {{"identity_id", "id"}, {"type", folder}, {"with_deleted", false}}},
        {APIRequestIdentityItems::initItem(true, "id"),
         {{"identity_id", "id"},
          {"type", folder},
          {"with_deleted", false},
          {"with_secrets", true}}},
        {std::make_shared<NoShareAPIRequestIdentityItems>(false, "id"),
         {{"identity_id", "id"}, {"type", folder}, {"with_deleted", false}}},
        {APIRequestIdentityItems::initFiltered("id", false, false),
         {{"identity_id", "id"},
          {"type", json::array({"folder", "option"})},
          {"with_deleted", false},
          {"with_secrets", false}}},
        {APIRequestIdentityItems::initFolder("id"), {{"identity_id", "id"}, {"type", folder}}},
        {APIRequestIdentityItems::initOption("id"),
         {{"identity_id", "id"}, {"type", json::array({"option"})}}},
    };
    for (const auto& [request, params] : table) {
        EXPECT_EQ(request->method(), RequestMethod::get);
        EXPECT_EQ(request->path(), "/v2/users/identities/items");
        EXPECT_EQ(request->params(), params);
        EXPECT_EQ(request->paramsForItems(), std::nullopt);
    }
    // For an update the content is an array in paramsForItems and params stays empty, the reverse
    // of the listing forms above. No items still gives an empty array, not an absent one.
    const auto update = APIRequestIdentityItems::initUpdating({});
    EXPECT_EQ(update->method(), RequestMethod::put);
    EXPECT_EQ(update->paramsForItems(), json::array());
    EXPECT_EQ(update->params(), std::nullopt);
}

TEST(ItemFormsTest, AnItemThatDoesNotEncodeBuildsNoRequest) {
    api::LockerItem item;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so the item cannot be written as JSON. The
    // error is thrown while the request is being built, before anything could be sent.
    item.value = "\xff\xfe";
    try {
        APIRequestIdentityItems::initCreating({item});
        FAIL() << "an item that is not UTF-8 was built into a request";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::jsonParsingFailed);
    }
}

class ItemsComponentTest : public ComponentHarness {
public:
    // The listing answers `items` (JSON elements) instead of the service's own.
    void answerListing(const json& items) {
        // The fault is bound to GET, so creating and updating on the same path still reach the
        // service. The body is given as text, the way a real answer would arrive.
        addFault({{"path", "/v2/users/identities/items"},
                  {"method", "GET"},
                  {"status", 200},
                  {"body", json{{"items", items}}.dump()}});
    }

    std::shared_ptr<ItemsApiComponent> m_items = std::make_shared<ItemsApiComponent>(m_service);
};

TEST_F(ItemsComponentTest, TheItemFormIsSentAsItsQuery) {
    const TestItem test = createItem(me);
    // The last argument picks the item out of the listing on the client's side: the query checked
    // below carries no item id.
    const auto outcome = await(m_items->getItem(false, me.uuid, nullptr, test.item.id));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(outcome.values[0].id, test.item.id);
    EXPECT_FALSE(outcome.values[0].secret.has_value());
    // sentQuery expects a single GET of the path, so this check has to come before the second
    // getItem. The array parameter is sent as "type[]" and the boolean as a word.
    EXPECT_EQ(sentQuery("/v2/users/identities/items"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"identity_id", me.uuid}, {"type[]", "folder"}, {"with_deleted", "false"}}));
    const auto withSecrets = await(m_items->getItem(true, me.uuid, nullptr, test.item.id));
    ASSERT_EQ(withSecrets.values.size(), 1u);
    // The secret was stored all along, so its absence in the first answer comes from the form that
    // did not ask for it.
    EXPECT_EQ(withSecrets.values[0].secret, test.item.secret);
}

TEST_F(ItemsComponentTest, TheFirstOfTwoItemsWithOneIdIsTaken) {
    TestItem first = assembleItem(me);
    TestItem second = assembleItem(me);
    // Both items now match the search, and the value tells which one was taken. Two matches are
    // not an error.
    second.item.id = first.item.id;
    answerListing(json::array({api::writeValue(first.item), api::writeValue(second.item)}));
    const auto outcome = await(m_items->getItem(false, me.uuid, nullptr, first.item.id));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_EQ(outcome.values[0].value, first.item.value);
}

TEST_F(ItemsComponentTest, AnEmptyListingHasNoItemButAnEmptyList) {
    answerListing(json::array());
    // The same empty listing is a failure for a caller who wants one item, but an ordinary value
    // for a caller who wants the list.
    EXPECT_TRUE(await(m_items->getItem(false, me.uuid, nullptr, "x"))
                    .failedWith(CommonError::Case::noItems));
    const auto items = await(m_items->getItems(me.uuid, nullptr));
    ASSERT_EQ(items.values.size(), 1u);
    EXPECT_TRUE(items.values[0].empty());
}

TEST_F(ItemsComponentTest, AnItemThatDoesNotReadLeavesTheOthers) {
    const TestItem first = assembleItem(me);
    const TestItem third = assembleItem(me);
    json broken = api::writeValue(assembleItem(me).item);
    // A number where a text belongs makes this one element unreadable. It stands in the middle, so
    // the test also shows that reading goes on after it and that the order of the rest is kept.
    broken["value"] = 1;
    answerListing(json::array({api::writeValue(first.item), broken, api::writeValue(third.item)}));
    const auto items = await(m_items->getItems(me.uuid, nullptr));
    ASSERT_EQ(items.values.size(), 1u);
    ASSERT_EQ(items.values[0].size(), 2u);
    EXPECT_EQ(items.values[0][0].id, first.item.id);
    EXPECT_EQ(items.values[0][1].id, third.item.id);
}

TEST_F(ItemsComponentTest, NoIdentityIdFailsWithoutARequest) {
    // The missing id is reported through the stream as an error, not thrown, and the empty log
    // shows that it was noticed before sending.
    EXPECT_TRUE(await(m_items->getItems(std::nullopt, nullptr))
                    .failedWith(CommonError::Case::userNotFound));
    EXPECT_TRUE(sent("/v2/users/identities/items").empty());
}

TEST_F(ItemsComponentTest, TheRecipientListSkipsTheWantedItemWhenItDoesNotRead) {
    const TestItem other = assembleItem(me);
    json wanted = api::writeValue(assembleItem(me).item);
    // Without its value the wanted item cannot be decoded. It is dropped from the list like any
    // other unreadable element, so the caller sees noItems and not a decoding error.
    wanted.erase("value");
    answerListing(json::array({api::writeValue(other.item), wanted}));
    NoShareItemsApiComponent noShare(m_service);
    EXPECT_TRUE(await(noShare.getItem(false, me.uuid, wanted["item_id"].get<std::string>()))
                    .failedWith(CommonError::Case::noItems));
    const auto found = await(noShare.getItem(false, me.uuid, other.item.id));
    ASSERT_EQ(found.values.size(), 1u);
    EXPECT_EQ(found.values[0].id, other.item.id);
}

TEST_F(ItemsComponentTest, AnEmptyUpdateSendsAnEmptyArray) {
    // The result is not looked at, since the test is about the bytes sent: with nothing to update,
    // the body is still a JSON array.
    run(APIRequestIdentityItems::initUpdating({}));
    const auto puts = sent("/v2/users/identities/items");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["method"], "PUT");
    EXPECT_EQ(puts[0]["body"], "[]");
}

// Created, listed, updated (a stale version refused), shared, declined by the recipient, who
// then lists it as a removed share.
TEST_F(ItemsComponentTest, AnItemGoesThroughItsLife) {
    const TestItem test = createItem(me);
    const auto listed = await(m_items->getItems(me.uuid, nullptr));
    ASSERT_EQ(listed.values.size(), 1u);
    ASSERT_EQ(listed.values[0].size(), 1u);
    // The update is built on the item as the service returned it, not on the one assembled here.
    const api::LockerItem stored = listed.values[0][0];
    EXPECT_EQ(stored.id, test.item.id);

    // The new value is just three bytes, "AQID" in Base64. It is signed twice, with the item's own
    // key and with the person's key, and both signatures cover the Base64 text, not the bytes.
    const std::string value = m_toolbox->encodeBase64(std::vector<std::uint8_t>{1, 2, 3});
    const api::LockerUpdatingItem update(stored, value, sign(test.valueKeys, value),
                                         sign(me, value), api::LockerUpdateItemKey(stored.itemKey),
                                         std::nullopt);
    EXPECT_TRUE(
        std::holds_alternative<QByteArray>(run(APIRequestIdentityItems::initUpdating({update}))));
    // The first update changed the stored item, so the identical request now builds on an outdated
    // state and is answered with 409.
    const auto stale = run(APIRequestIdentityItems::initUpdating({update}));
    ASSERT_TRUE(std::holds_alternative<CommonError>(stale));
    EXPECT_EQ(std::get<CommonError>(stale).responseStatus(), 409);

    const Person recipient = newPerson();
    ASSERT_TRUE(std::holds_alternative<QByteArray>(shareTo(test, me, recipient)));
    // Sharing is done as the owner, so the switch of user has to come after it. Requests from here
    // on go out as the recipient.
    signIn(recipient);
    // One timestamp is used both in the action item and in the call that sends it, so it is taken
    // once and kept.
    const std::string timestamp = nowMilliseconds();
    const json reject{
        {"identity_key_id", recipient.keyId},
        {"items", json::array({actionItem(recipient, timestamp, "reject", stored.id)})}};
    ShareApiComponent shares(m_service);
    EXPECT_TRUE(await(shares.rejectShares(reject, QString::fromStdString(timestamp))).completed);

    const auto after = run(APIRequestIdentityItems::initFiltered(recipient.uuid, false, false));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(after));
    const auto& body = std::get<QByteArray>(after);
    // The view points into the bytes held by `after`, which outlives the decoding.
    const auto items =
        api::decodeJson<api::CofferixItems>(std::string_view(body.data(), body.size()));
    // A declined share leaves the ordinary list but stays visible under the removed shares, so
    // both lists are checked.
    EXPECT_TRUE(items.items.empty());
    ASSERT_EQ(items.itemsRemovedShare.size(), 1u);
    EXPECT_EQ(items.itemsRemovedShare[0].id, stored.id);
}

}  // namespace
}  // namespace componenttest
