#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "account/records/User.h"
#include "notifications/mqtt/NotificationEvent.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// What handling an event needs from its owner. The user and the platform UUID are read anew for
// every event, so an event after sign-out is only acknowledged as delivered.
struct EventHandlingContext {
    std::function<void(const std::string& topic, const std::string& payload, int qos, bool retain)>
        publish;
    // Hands the message to every current subscriber before it returns.
    std::function<void(const MqttMessageProtocol& message)> emitMessage;
    std::function<std::optional<User>()> currentUser;
    std::function<std::optional<QString>()> platformUUID;
    vexo::Logger* logger = nullptr;
};

// The installation identifier: SHA-256 of the user's decimal id followed by the platform UUID,
// as 64 upper-case hexadecimal digits; none without a user or a platform UUID.
std::optional<std::string> appUserUid(const std::optional<User>& user,
                                      const std::optional<QString>& platformUUID);

// Acknowledges delivery, checks the target and emits the event's message kinds, then
// acknowledges processing where the event type asks for it. Runs on the main queue.
void handleMessage(const MqttEvent& event, const EventHandlingContext& context);

}  // namespace cofferix
