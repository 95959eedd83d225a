// Events as the server publishes them, decoded and handled as the manager does, with a recording
// publish and stream.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include "BrokerCase.h"
#include "api/testing/RecordingDoubles.h"
#include "notifications/mqtt/EventHandling.h"

using namespace cofferix;

namespace {

using notificationtest::kPlatformUUID;
using notificationtest::signedInUser;

// Passes event documents through the decoder and the handler without a broker and compares what
// comes out. `eventText` builds the JSON, `handle` decodes it and gives `handleMessage` callbacks
// that write into one Outcome, and the table rows compare its steps and the expected error line.
// The separate tests look at the exact acknowledgement text, at escaping and at how the uid is
// derived. Documents and handler share one user and platform UUID, so an event without an explicit
// target is addressed to this user.
std::string ownUid() {
    return *appUserUid(signedInUser(), kPlatformUUID);
}

// The server's document with the given type, attributes and metadata changes.
std::string eventText(const std::string& type, const nlohmann::json& attributes,
                      const std::string& messageId = "m-1", std::string targetUid = {},
                      const std::function<void(nlohmann::json&)>& change = {}) {
    nlohmann::json metadata = {{"acked", false},
                               {"created_at", 1767052800},
                               {"message_id", messageId},
                               {"target_uid", targetUid.empty() ? ownUid() : targetUid}};
    nlohmann::json document = {
        {"message",
         {{"data",
           {{"event", {{"type", type}, {"attributes", attributes}}}, {"metadata", metadata}}}}}};
    // Runs on the finished "data" object, so a row can damage a single field, such as removing
    // metadata.acked, and leave the rest valid.
    if (change) {
        change(document["message"]["data"]);
    }
    return document.dump();
}

// The defaulted comparison lets whole lists of publishes be compared with EXPECT_EQ.
struct Published {
    std::string topic;
    std::string payload;
    friend bool operator==(const Published&, const Published&) = default;
};

// What one event led to, in the order it happened: acknowledgements and messages interleaved.
struct Outcome {
    // A publish is noted in both lists: here by topic, so its place among the messages shows, and
    // below with its full payload.
    std::vector<std::string> steps;
    std::vector<Published> published;
};

Outcome handle(const std::string& text, apitest::LogCapture& log) {
    Outcome outcome;
    const auto event = decode<MqttEvent>(QByteArray::fromStdString(text), true, log.logger());
    // A document that does not decode gives an empty outcome: not even "delivered" is published,
    // as no event is there to handle.
    if (!event) {
        return outcome;
    }
    handleMessage(
        *event, {[&](const std::string& topic, const std::string& payload, int qos, bool retain) {
                     // Checked on every publish, so no row has to state it: QoS 1 and not
                     // retained.
                     EXPECT_EQ(qos, 1);
                     EXPECT_FALSE(retain);
                     outcome.published.push_back({topic, payload});
                     outcome.steps.push_back("publish " + topic);
                 },
                 [&](const MqttMessageProtocol& message) {
                     // Turns each message into one line of text. An absent locker or address
                     // becomes "-", so a row can tell it from a value. The last branch takes the
                     // message for an UnsupportedMessage; any further alternative would make
                     // std::get throw.
                     if (const auto* sync = std::get_if<CloudSyncMessage>(&message)) {
                         outcome.steps.push_back("sync " + sync->lockerID);
                     } else if (const auto* share = std::get_if<ShareMessage>(&message)) {
                         outcome.steps.push_back("share " + std::string(api::rawText(share->type)) +
                                                 " " + share->lockerID.value_or("-") + " " +
                                                 share->sharerEmail.value_or("-"));
                     } else {
                         outcome.steps.push_back("unsupported " +
                                                 std::get<UnsupportedMessage>(message).eventType);
                     }
                 },
                 [] { return std::optional<User>(signedInUser()); },
                 [] { return std::optional<QString>(kPlatformUUID); }, &log.logger()});
    return outcome;
}

struct EventCase {
    const char* name;
    // A function, so the document is built when the test runs and not while the static table is
    // being initialised.
    std::function<std::string()> event;
    std::vector<std::string> steps;
    std::string errorLine;  // empty: no error line
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const EventCase& row, std::ostream* out) {
    *out << row.name;
}

class NotificationEvents : public ::testing::TestWithParam<EventCase> {};

// An explicit object, so that the attributes are written as {}; a default-constructed json value
// would be written as null.
const nlohmann::json kNoAttributes = nlohmann::json::object();

// In every row that decodes, "delivered" comes first. "ack" comes last and only where the event
// was processed, so foreign, incomplete and unsupported events stop after "delivered" or the
// unsupported message.
const EventCase kEventCases[] = {
    {"anotherTarget",
     [] {
         // A target of the right length that is not this user's uid: receipt is acknowledged, but
         // nothing is handled and no error is logged.
         return eventText("sync_cloud_files", {{"locker_id", "L1"}}, "m-1", std::string(64, 'A'));
     },
     {"publish delivered"},
     ""},
    {"syncWithoutLocker",
     [] { return eventText("sync_cloud_files", kNoAttributes); },
     {"publish delivered"},
     "MQTT: no lockerID in sync event"},
    {"syncWithLocker",
     [] {
         return eventText("sync_cloud_files", {{"locker_id", "L1"}});
     },
     {"publish delivered", "sync L1", "publish ack"},
     ""},
    // The sync case uses locker_id alone, never the item ids.
    {"syncWithItemIdsOnly",
     [] {
         return eventText("sync_cloud_files", {{"item_ids", {"I1"}}});
     },
     {"publish delivered"},
     "MQTT: no lockerID in sync event"},
    {"removeByItemIds",
     [] {
         // Without a locker_id the first item id takes its place, so I1 is used and I2 is not. A
         // removal of someone else gives a share message and then a sync of the same locker.
         return eventText("item_share_remove",
                          {{"item_ids", {"I1", "I2"}}, {"user_email", "a@b.c"}});
     },
     {"publish delivered", "share item_share_remove I1 a@b.c", "sync I1", "publish ack"},
     ""},
    {"selfRemoval",
     [] {
         // When the signed-in user is the one removed, neither message is sent, yet the event
         // still counts as processed.
         return eventText("item_share_remove",
                          {{"locker_id", "L1"}, {"user_email", "me@example.com"}});
     },
     {"publish delivered", "publish ack"},
     ""},
    // Exact comparison: another case of the same address is someone else.
    {"removalByOtherCase",
     [] {
         return eventText("item_share_remove",
                          {{"locker_id", "L1"}, {"user_email", "Me@example.com"}});
     },
     {"publish delivered", "share item_share_remove L1 Me@example.com", "sync L1", "publish ack"},
     ""},
    {"removeWithoutIds",
     [] { return eventText("item_share_remove", kNoAttributes); },
     {"publish delivered", "share item_share_remove - -", "publish ack"},
     ""},
    {"acceptWithoutEmail",
     [] {
         return eventText("item_share_accept", {{"locker_id", "L2"}});
     },
     {"publish delivered", "share item_share_accept L2 -", "publish ack"},
     ""},
    {"newPending",
     [] {
         // The first item id stands in for the locker here too, but unlike a removal this event
         // brings no sync.
         return eventText("item_share_new_pending",
                          {{"item_ids", {"I9"}}, {"user_email", "s@x.y"}});
     },
     {"publish delivered", "share item_share_new_pending I9 s@x.y", "publish ack"},
     ""},
    {"typeInOtherCase",
     [] {
         // Event types are compared with their case. This one matches none and is reported as
         // "unknown", while identity_update below keeps its name.
         return eventText("Item_Share_Create", {{"locker_id", "L1"}});
     },
     {"publish delivered", "unsupported unknown"},
     "MQTT: unsupported mqtt message"},
    {"identityUpdate",
     [] { return eventText("identity_update", kNoAttributes); },
     {"publish delivered", "unsupported identity_update"},
     "MQTT: unsupported mqtt message"},
    {"withoutAcked",
     [] {
         return eventText("sync_cloud_files", {{"locker_id", "L1"}}, "m-1", {},
                          [](nlohmann::json& data) { data["metadata"].erase("acked"); });
     },
     {},
     "Error: trying to decode MqttEvent"},
    {"createdAtAsText",
     [] {
         // A number written as text is not converted; the whole event is refused.
         return eventText(
             "sync_cloud_files", {{"locker_id", "L1"}}, "m-1", {},
             [](nlohmann::json& data) { data["metadata"]["created_at"] = "1767052800"; });
     },
     {},
     "Error: trying to decode MqttEvent"},
    {"nullsAreAbsent",
     [] {
         // An explicit null counts as a missing field and does not make decoding fail.
         return eventText("item_share_create", {{"user_id", nullptr}, {"item_ids", nullptr}});
     },
     {"publish delivered", "share item_share_create - -", "publish ack"},
     ""},
};

TEST_P(NotificationEvents, HandlesTheEvent) {
    const EventCase& row = GetParam();
    apitest::LogCapture log;
    const Outcome outcome = handle(row.event(), log);
    EXPECT_EQ(outcome.steps, row.steps);
    // A row without an error line must log nothing that starts with "MQTT: "; any other row must
    // log its line exactly once.
    if (row.errorLine.empty()) {
        EXPECT_EQ(log.count("MQTT: "), 0u);
    } else {
        EXPECT_EQ(log.count(row.errorLine), 1u);
    }
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NotificationEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationAcknowledgements, AreTheServersExactLines) {
    apitest::LogCapture log;
    const Outcome outcome =
        handle(eventText("sync_cloud_files", {{"locker_id", "L1"}}, "id-7f3a-9"), log);
    // Compared as text, including the space after each colon and comma, which nlohmann's compact
    // dump() would leave out.
    const std::vector<Published> expected = {
        {"delivered", R"({"message_id": "id-7f3a-9"})"},
        {"ack", R"({"message_id": "id-7f3a-9", "track_type": "processed"})"}};
    EXPECT_EQ(outcome.published, expected);
}

TEST(NotificationAcknowledgements, EscapeAQuoteInTheMessageId) {
    apitest::LogCapture log;
    const Outcome outcome =
        handle(eventText("sync_cloud_files", {{"locker_id", "L1"}}, "a\"b"), log);
    // Must hold before published[1] is read below.
    ASSERT_EQ(outcome.published.size(), 2u);
    for (const Published& published : outcome.published) {
        // Parsed instead of compared as text: what counts is that the quote survives the round
        // trip, however it is escaped.
        const auto parsed = nlohmann::json::parse(published.payload);
        EXPECT_EQ(parsed.at("message_id"), "a\"b") << published.payload;
    }
    EXPECT_EQ(nlohmann::json::parse(outcome.published[1].payload).at("track_type"), "processed");
}

TEST(AppUserUid, IsTheDigestOfTheUserIdAndThePlatformUUID) {
    // The user id in decimal is followed directly by the UUID, so the hashed text starts
    // "424C4C4544-". SHA-256 gives 32 bytes, hence 64 upper-case hex digits.
    const QByteArray expected = QCryptographicHash::hash(QByteArray("42") + kPlatformUUID.toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .toHex()
                                    .toUpper();
    EXPECT_EQ(appUserUid(signedInUser(), kPlatformUUID), expected.toStdString());
    // Both parts are needed: without a user or without a platform UUID there is no uid at all.
    EXPECT_EQ(appUserUid(std::nullopt, kPlatformUUID), std::nullopt);
    EXPECT_EQ(appUserUid(signedInUser(), std::nullopt), std::nullopt);
}

}  // namespace
