#pragma once

#include <memory>

#include "notifications/list/NotificationCenterListStatus.h"
#include "rx/DisposeBag.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class NotificationCenterMessageServiceProtocol;

class NotificationStatusViewModelDelegate {
public:
    virtual ~NotificationStatusViewModelDelegate() = default;
    virtual void notificationStatusChanged(NotificationCenterListStatus status) = 0;
};

class NotificationStatusViewModelInterface {
public:
    virtual ~NotificationStatusViewModelInterface() = default;
    virtual void setDelegate(std::weak_ptr<NotificationStatusViewModelDelegate> delegate) = 0;
    // Once, after the delegate is set.
    virtual void startListeningForStatusUpdates() = 0;
};

// Hands the hub's list status to the centre scene on the main queue. Main queue only.
class NotificationStatusViewModel final : public NotificationStatusViewModelInterface {
public:
    NotificationStatusViewModel(
        std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationService,
        vexo::Logger& logger);

    void setDelegate(std::weak_ptr<NotificationStatusViewModelDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }
    // An error of the status stream is logged and ends the updates.
    void startListeningForStatusUpdates() override;

private:
    const std::shared_ptr<NotificationCenterMessageServiceProtocol> m_notificationService;
    vexo::Logger& m_logger;
    std::weak_ptr<NotificationStatusViewModelDelegate> m_delegate;
    // Last, so that its subscription ends before the rest goes.
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix
