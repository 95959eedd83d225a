#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records/EnumText.h"

namespace cofferix {

enum class NotificationCenterMessageType {
    newInvite,
    waitingForShareSourceToLogin,
    sharedLockerRemoved
};

// One row of the notification centre, made by a source; `itemUUID` keys the discard filters and
// the read status.
struct NotificationCenterMessage {
    std::optional<std::string> lockerName;
    std::string itemUUID;
    std::string sharerEmail;
    // Already written for display by the source.
    std::string updatedAt;
    QDateTime updatedAtDate;  // UTC
    NotificationCenterMessageType shareStatus = NotificationCenterMessageType::newInvite;

    friend bool operator==(const NotificationCenterMessage&,
                           const NotificationCenterMessage&) = default;
};

// The messages grouped by the source that made them.
struct Notifications {
    std::vector<NotificationCenterMessage> shareInvites;
    std::vector<NotificationCenterMessage> pendingShares;
    std::vector<NotificationCenterMessage> removedSharedLockerMessages;

    // The three lists joined in this order, newest first; equal dates keep the joined order.
    std::vector<NotificationCenterMessage> allMessages() const;
};

// The account service's time stamps, "yyyy-MM-dd HH:mm:ss" in UTC and nothing else (a letter T,
// fractions of a second or a zone give none). Reentrant, as Qt's date types are.
std::optional<QDateTime> readServiceTimestamp(std::string_view text);
// "dd/MM/yyyy HH:mm" in the local time zone, 24-hour hours, then the system locale's AM or PM
// text.
std::string notificationDisplayText(const QDateTime& date);

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::NotificationCenterMessageType> {
    static constexpr std::pair<cofferix::NotificationCenterMessageType, std::string_view> cases[] =
        {{cofferix::NotificationCenterMessageType::newInvite, "newInvite"},
         {cofferix::NotificationCenterMessageType::waitingForShareSourceToLogin,
          "waitingForShareSourceToLogin"},
         {cofferix::NotificationCenterMessageType::sharedLockerRemoved, "sharedLockerRemoved"}};
};
