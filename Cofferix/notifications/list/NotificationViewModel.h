#pragma once

#include <memory>
#include <optional>

#include "foundation/MulticastDelegate.h"
#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/list/NotificationCenterMessageService.h"

namespace cofferix {

class NotificationViewModelDelegate {
public:
    virtual ~NotificationViewModelDelegate() = default;
    // On the main queue, after the hub's list changed.
    virtual void notificationsDidChange() = 0;
};

class NotificationViewModelProtocol {
public:
    virtual ~NotificationViewModelProtocol() = default;
    // The popover's controllers add themselves here (QObjects, held weakly). GUI thread only.
    virtual MulticastDelegate<NotificationViewModelDelegate>& delegates() = 0;
    virtual std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService()
        const = 0;
    // Of the hub's current list; 0 while it holds none.
    virtual int messageCount() const = 0;
    // None without a list or outside 0 up to messageCount() - 1.
    virtual std::optional<NotificationCenterMessage> messageAtIndex(int index) const = 0;
    // OK on a removed-share row; a row of another kind or a stale index does nothing.
    virtual void discardRemovedShareMessage(int index) = 0;
};

// The popover's view model over the hub: rows by index, and the list's changes moved to the main
// queue for its observers.
class NotificationViewModel final : public NotificationViewModelProtocol,
                                    public NotificationCenterMessageServiceDelegate,
                                    public std::enable_shared_from_this<NotificationViewModel> {
public:
    // Becomes the hub's delegate.
    static std::shared_ptr<NotificationViewModel> create(
        std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService);

    MulticastDelegate<NotificationViewModelDelegate>& delegates() override { return m_delegates; }
    std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService()
        const override {
        return m_notificationMessageService;
    }
    int messageCount() const override;
    std::optional<NotificationCenterMessage> messageAtIndex(int index) const override;
    void discardRemovedShareMessage(int index) override;

    void messagesDidChange() override { notifyDelegates(); }

private:
    explicit NotificationViewModel(
        std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService);
    void notifyDelegates();

    MulticastDelegate<NotificationViewModelDelegate> m_delegates;
    const std::shared_ptr<NotificationCenterMessageServiceProtocol> m_notificationMessageService;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationViewModelProtocol);
