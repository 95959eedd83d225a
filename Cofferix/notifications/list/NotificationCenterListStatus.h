#pragma once

namespace cofferix {

// Whether the notification list holds messages the user has not seen since the last click on
// the toolbar's notifications item.
enum class NotificationCenterListStatus { noMessages, newMessages, unreadedMessages };

}  // namespace cofferix
