#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/ResponseDecoding.h"
#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
}

namespace cofferix {

// The event document the notification server publishes, read with exactly its own member names.
struct Attributes {
    std::optional<std::string> action;
    std::optional<std::string> lockerID;
    std::optional<std::int64_t> userID;
    std::optional<std::vector<std::string>> itemIDS;
    std::optional<std::string> userEmail;

    static Attributes read(const api::JsonObjectReader& reader);
    friend bool operator==(const Attributes&, const Attributes&) = default;
};

struct Event {
    std::string type;  // an EventType wire string, or any other text
    Attributes attributes;

    static Event read(const api::JsonObjectReader& reader);
    friend bool operator==(const Event&, const Event&) = default;
};

struct Metadata {
    bool acked = false;
    std::int64_t createdAt = 0;
    std::string messageID;
    std::string targetUid;

    static Metadata read(const api::JsonObjectReader& reader);
    friend bool operator==(const Metadata&, const Metadata&) = default;
};

struct DataClass {
    Event event;
    Metadata metadata;

    static DataClass read(const api::JsonObjectReader& reader);
    friend bool operator==(const DataClass&, const DataClass&) = default;
};

struct Message {
    DataClass data;

    static Message read(const api::JsonObjectReader& reader);
    friend bool operator==(const Message&, const Message&) = default;
};

struct MqttEvent {
    Message message;

    static MqttEvent read(const api::JsonObjectReader& reader);
    friend bool operator==(const MqttEvent&, const MqttEvent&) = default;
};

// The type name and every field with its value, for the received-message log line.
std::ostream& operator<<(std::ostream& out, const MqttEvent& event);

enum class EventType {
    syncCloudFiles,
    itemShareCreate,
    itemShareRemove,
    itemShareAccept,
    itemShareReject,
    itemShareNewPending,
    identityUpdate,
    itemDelete,
    itemUpdate,
    unknown,
};

// What an accepted event becomes for the rest of the application.
struct CloudSyncMessage {
    std::string lockerID;
    friend bool operator==(const CloudSyncMessage&, const CloudSyncMessage&) = default;
};

struct ShareMessage {
    std::optional<std::string> lockerID;
    EventType type = EventType::unknown;
    std::optional<std::string> sharerEmail;
    friend bool operator==(const ShareMessage&, const ShareMessage&) = default;
};

struct UnsupportedMessage {
    std::string eventType;  // the wire string; "unknown" for a type no case has
    friend bool operator==(const UnsupportedMessage&, const UnsupportedMessage&) = default;
};

using MqttMessageProtocol = std::variant<CloudSyncMessage, ShareMessage, UnsupportedMessage>;

// The two acknowledgements, one line each with one blank after every colon and comma.
std::string deliveredAcknowledgement(const std::string& messageId);
std::string processedAcknowledgement(const std::string& messageId);

// The broker configuration of the token reply.
struct NotificationConfig {
    std::string endpoint;
    std::string username;
    std::string password;

    static NotificationConfig read(const api::JsonObjectReader& reader);
};

template <>
struct RecordName<MqttEvent> {
    static constexpr std::string_view value = "MqttEvent";
};
template <>
struct RecordName<NotificationConfig> {
    static constexpr std::string_view value = "NotificationConfig";
};

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::EventType> {
    using Type = cofferix::EventType;
    static constexpr std::pair<Type, std::string_view> cases[] = {
        {Type::syncCloudFiles, "sync_cloud_files"},
        {Type::itemShareCreate, "item_share_create"},
        {Type::itemShareRemove, "item_share_remove"},
        {Type::itemShareAccept, "item_share_accept"},
        {Type::itemShareReject, "item_share_reject"},
        {Type::itemShareNewPending, "item_share_new_pending"},
        {Type::identityUpdate, "identity_update"},
        {Type::itemDelete, "item_delete"},
        {Type::itemUpdate, "item_update"},
        {Type::unknown, "unknown"},
    };
};
