/*
 * Processes one decoded MQTT event: acknowledges delivery, compares the event's target with this
 * installation's identifier, then turns the event type into messages for the subscribers.
 * Supported events end with a second acknowledgement, sent after the messages were emitted.
 */
#include "notifications/mqtt/EventHandling.h"

#include <cstdint>
#include <span>

#include "VexoLogger/Logger.h"
#include "common/HexEncoding.h"
#include "cxinterface/CXIdentityCrypto.h"

namespace cofferix {

namespace {

const vexo::LogCall& handleMessageCall() {
    static const vexo::LogCall call{.function = "handleMessage"};
    return call;
}

constexpr int kAcknowledgementQos = 1;

}  // namespace

std::optional<std::string> appUserUid(const std::optional<User>& user,
                                      const std::optional<QString>& platformUUID) {
    if (!user || !platformUUID) {
        return std::nullopt;
    }
    // Plain concatenation with no separator: id 42 and UUID "AB-1" hash the UTF-8 text "42AB-1".
    // The target check compares strings exactly, so the upper-case digits matter too.
    const QByteArray text = (QString::number(user->id) + *platformUUID).toUtf8();
    const std::vector<std::uint8_t> digest = CXIdentityCrypto::sha256(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                      static_cast<std::size_t>(text.size())));
    return hexEncodedString(digest, HexLetters::upper);
}

void handleMessage(const MqttEvent& event, const EventHandlingContext& context) {
    const Metadata& metadata = event.message.data.metadata;
    const Attributes& attributes = event.message.data.event.attributes;
    // Comes before the target check, so events for another user or installation are acknowledged
    // as delivered as well.
    context.publish("delivered", deliveredAcknowledgement(metadata.messageID), kAcknowledgementQos,
                    false);

    const std::optional<User> user = context.currentUser();
    const std::optional<std::string> uid = appUserUid(user, context.platformUUID());
    if (!uid || metadata.targetUid != *uid) {
        return;
    }
    // A type string the enum does not know becomes unknown and ends in the unsupported branch.
    const EventType type =
        api::enumFromRaw<EventType>(event.message.data.event.type).value_or(EventType::unknown);
    std::optional<std::string> lockerId = attributes.lockerID;
    // Share events may carry their locker in the id list instead; its first entry then counts. The
    // sync branch reads attributes.lockerID itself and does not use this fallback.
    if (!lockerId && attributes.itemIDS && !attributes.itemIDS->empty()) {
        lockerId = attributes.itemIDS->front();
    }
    // Called after emitMessage, which returns once the subscribers have run, so "ack" follows
    // their handling. Branches that return without calling it leave the event with "delivered"
    // only.
    const auto processed = [&] {
        context.publish("ack", processedAcknowledgement(metadata.messageID), kAcknowledgementQos,
                        false);
    };

    switch (type) {
        case EventType::syncCloudFiles:
            if (!attributes.lockerID) {
                context.logger->error("MQTT: no lockerID in sync event", handleMessageCall());
                return;
            }
            context.emitMessage(CloudSyncMessage{*attributes.lockerID});
            processed();
            return;
        case EventType::itemShareRemove:
            // A removal carrying the signed-in user's own address is acknowledged without telling
            // the subscribers.
            if (user && attributes.userEmail && *attributes.userEmail == user->email) {
                processed();
                return;
            }
            context.emitMessage(ShareMessage{lockerId, type, attributes.userEmail});
            if (lockerId) {
                context.emitMessage(CloudSyncMessage{*lockerId});
            }
            processed();
            return;
        case EventType::itemShareCreate:
        case EventType::itemShareAccept:
        case EventType::itemShareReject:
        case EventType::itemShareNewPending:
            context.emitMessage(ShareMessage{lockerId, type, attributes.userEmail});
            processed();
            return;
        case EventType::identityUpdate:
        case EventType::itemDelete:
        case EventType::itemUpdate:
        case EventType::unknown:
            context.logger->error("MQTT: unsupported mqtt message", handleMessageCall());
            // Carries the enum's own text, so an unrecognised type is reported as the text of
            // unknown, not as the string received.
            context.emitMessage(UnsupportedMessage{std::string(api::rawText(type))});
            return;
    }
}

}  // namespace cofferix
