#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterListStatus.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "rx/Observable.h"

namespace cofferix {

class PersistentStorage;

// When a message was first seen in a list.
struct NotificationCenterMessageStatusInfo {
    std::string uuid;
    QDateTime saveDate;

    friend bool operator==(const NotificationCenterMessageStatusInfo&,
                           const NotificationCenterMessageStatusInfo&) = default;
};

class NotificationCenterStatusServiceProtocol {
public:
    virtual ~NotificationCenterStatusServiceProtocol() = default;
    // Records when each message was first seen (replacing the stored array) and compares with the
    // last click on the notifications item. One value, or the encoder's error.
    virtual rx::Observable<NotificationCenterListStatus> listStatus(
        const std::vector<NotificationCenterMessage>& messages) = 0;
    // CommonError itemNotFound when nothing is stored, the reader's error for data that does not
    // read.
    virtual rx::Observable<std::vector<NotificationCenterMessageStatusInfo>> loadSeenMessages()
        const = 0;
    // Stores the array when subscribed, then delivers it; the encoder's error stores nothing.
    virtual rx::Observable<std::vector<NotificationCenterMessageStatusInfo>> saveSeenMessages(
        const std::vector<NotificationCenterMessageStatusInfo>& infos) = 0;
};

// Keeps the seen array under "seenNotificationCenterMessages"; the centre scene writes the
// last-seen date. Made shared: its streams hold it. Safe from any thread.
class NotificationCenterStatusService final
    : public NotificationCenterStatusServiceProtocol,
      public std::enable_shared_from_this<NotificationCenterStatusService> {
public:
    // `now`: the current moment (a fake clock in tests).
    NotificationCenterStatusService(std::shared_ptr<PersistentStorage> persistanceStorage,
                                    std::function<QDateTime()> now);

    rx::Observable<NotificationCenterListStatus> listStatus(
        const std::vector<NotificationCenterMessage>& messages) override;
    rx::Observable<std::vector<NotificationCenterMessageStatusInfo>> loadSeenMessages()
        const override;
    rx::Observable<std::vector<NotificationCenterMessageStatusInfo>> saveSeenMessages(
        const std::vector<NotificationCenterMessageStatusInfo>& infos) override;

    NotificationCenterListStatus computeListStatus(
        const std::vector<NotificationCenterMessageStatusInfo>& infos) const;

private:
    const std::shared_ptr<PersistentStorage> m_persistanceStorage;
    const std::function<QDateTime()> m_now;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationCenterStatusServiceProtocol);
