#pragma once

#include "foundation/ServiceName.h"

namespace cofferix {

// What sign-in and sign-out use of the notification centre's connection. GUI thread.
class NotificationCenterConnectionPort {
public:
    virtual ~NotificationCenterConnectionPort() = default;
    // The MQTT client is connected or connecting.
    virtual bool isConnectedOrConnecting() const = 0;
    // Fetches the notification token configuration and connects with it.
    virtual void fetchConfig() = 0;
    // Sends the disconnect packet and closes the socket.
    virtual void disconnect() = 0;
};

}  // namespace cofferix

// Stored beside the connection service that implements it.
template <>
struct cofferix::ServiceName<cofferix::NotificationCenterConnectionPort> {
    static constexpr std::string_view value = "NotificationCenterConnectionPort";
};
