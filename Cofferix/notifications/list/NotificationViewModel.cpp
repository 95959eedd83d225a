/*
 * Gives views indexed access to the message service's current list and tells them when it changes.
 * It keeps no copy of the rows, so each call reads the list as it is at that moment.
 */
#include "notifications/list/NotificationViewModel.h"

#include "dispatch/MainQueue.h"

namespace cofferix {

std::shared_ptr<NotificationViewModel> NotificationViewModel::create(
    std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService) {
    std::shared_ptr<NotificationViewModel> viewModel(
        new NotificationViewModel(std::move(notificationMessageService)));
    // The service needs a shared pointer to its delegate, which exists only after construction, so
    // this cannot move into the constructor.
    viewModel->m_notificationMessageService->setDelegate(viewModel);
    return viewModel;
}

NotificationViewModel::NotificationViewModel(
    std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationMessageService)
    : m_notificationMessageService(std::move(notificationMessageService)) {}

int NotificationViewModel::messageCount() const {
    const auto list = m_notificationMessageService->currentMessagesSubject().value();
    return list ? static_cast<int>(list->allMessages().size()) : 0;
}

std::optional<NotificationCenterMessage> NotificationViewModel::messageAtIndex(int index) const {
    const auto list = m_notificationMessageService->currentMessagesSubject().value();
    if (!list || index < 0) {
        return std::nullopt;
    }
    // Bounds check and access use this one local list. Asking messageCount() instead could measure
    // a different list if the service published in between.
    const auto messages = list->allMessages();
    if (static_cast<std::size_t>(index) >= messages.size()) {
        return std::nullopt;
    }
    return messages[static_cast<std::size_t>(index)];
}

void NotificationViewModel::discardRemovedShareMessage(int index) {
    const auto message = messageAtIndex(index);
    // The kind check matters because the acknowledgement can delete a local locker; an invitation
    // row must not get that far.
    if (!message || message->shareStatus != NotificationCenterMessageType::sharedLockerRemoved) {
        return;
    }
    m_notificationMessageService->removedShareService()->acknowledgeRemovedShare(*message);
}

// Observers are told only that something changed. When the block runs they read the current list,
// which may be newer than the one that caused the call.
void NotificationViewModel::notifyDelegates() {
    // The hub publishes on whichever thread its last source delivered; the observers are views.
    std::weak_ptr<NotificationViewModel> weak = weak_from_this();
    dispatch::main().async([weak] {
        if (const auto self = weak.lock()) {
            self->m_delegates.invoke(
                [](NotificationViewModelDelegate& delegate) { delegate.notificationsDidChange(); });
        }
    });
}

}  // namespace cofferix
