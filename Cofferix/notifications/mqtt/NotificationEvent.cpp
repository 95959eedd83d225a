/*
 * Turns the server's JSON into records and writes the texts that go to the log and into
 * acknowledgements. Reading starts at MqttEvent and descends through Message and DataClass to
 * Event and Metadata, each read() asking the reader for the next record inward. NotificationConfig
 * is read by itself, from the token reply.
 */
#include "notifications/mqtt/NotificationEvent.h"

#include <nlohmann/json.hpp>

#include "api/records/JsonReader.h"

namespace cofferix {

Attributes Attributes::read(const api::JsonObjectReader& r) {
    return {r.optional<std::string>("action"), r.optional<std::string>("locker_id"),
            r.optional<std::int64_t>("user_id"), r.optional<std::vector<std::string>>("item_ids"),
            r.optional<std::string>("user_email")};
}

Event Event::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("type"), r.required<Attributes>("attributes")};
}

// The braces fill the fields by position, so this order must match the struct's. Swapping
// message_id and target_uid would still compile, as both are strings.
Metadata Metadata::read(const api::JsonObjectReader& r) {
    return {r.required<bool>("acked"), r.required<std::int64_t>("created_at"),
            r.required<std::string>("message_id"), r.required<std::string>("target_uid")};
}

DataClass DataClass::read(const api::JsonObjectReader& r) {
    return {r.required<Event>("event"), r.required<Metadata>("metadata")};
}

Message Message::read(const api::JsonObjectReader& r) {
    return {r.required<DataClass>("data")};
}

MqttEvent MqttEvent::read(const api::JsonObjectReader& r) {
    return {r.required<Message>("message")};
}

NotificationConfig NotificationConfig::read(const api::JsonObjectReader& r) {
    return {r.required<std::string>("endpoint"), r.required<std::string>("username"),
            r.required<std::string>("password")};
}

namespace {

// Strings and lists go through dump(), which quotes and escapes them, so a line break inside a
// value cannot split the log line. The choice is made at compile time because a vector has no
// stream operator for the last branch.
template <class T>
void describeOptional(std::ostream& out, const std::optional<T>& value) {
    if (!value) {
        out << "nil";
    } else if constexpr (std::is_same_v<T, std::string>) {
        out << nlohmann::json(*value).dump();
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        out << nlohmann::json(*value).dump();
    } else {
        out << *value;
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MqttEvent& event) {
    const Event& e = event.message.data.event;
    const Metadata& m = event.message.data.metadata;
    out << "MqttEvent(message: Message(data: DataClass(event: Event(type: "
        << nlohmann::json(e.type).dump() << ", attributes: Attributes(action: ";
    describeOptional(out, e.attributes.action);
    out << ", lockerID: ";
    describeOptional(out, e.attributes.lockerID);
    out << ", userID: ";
    describeOptional(out, e.attributes.userID);
    out << ", itemIDS: ";
    describeOptional(out, e.attributes.itemIDS);
    out << ", userEmail: ";
    describeOptional(out, e.attributes.userEmail);
    // The first two brackets close Attributes and Event; the four at the end close Metadata,
    // DataClass, Message and MqttEvent.
    out << ")), metadata: Metadata(acked: " << (m.acked ? "true" : "false")
        << ", createdAt: " << m.createdAt << ", messageID: " << nlohmann::json(m.messageID).dump()
        << ", targetUid: " << nlohmann::json(m.targetUid).dump() << "))))";
    return out;
}

// Written by hand around the JSON string so the spacing is exactly the server's.
std::string deliveredAcknowledgement(const std::string& messageId) {
    // dump() adds the quotes and escapes: the id a"b gives {"message_id": "a\"b"}. Dumping a whole
    // object would leave out the blank after the colon.
    return "{\"message_id\": " + nlohmann::json(messageId).dump() + "}";
}

std::string processedAcknowledgement(const std::string& messageId) {
    return "{\"message_id\": " + nlohmann::json(messageId).dump() +
           ", \"track_type\": \"processed\"}";
}

}  // namespace cofferix
