/*
 * Passes the list status from the message service to a weakly held delegate. The subscription made
 * at the start moves each value to the main queue and lives as long as the dispose bag.
 */
#include "notifications/list/NotificationStatusViewModel.h"

#include "VexoLogger/Logger.h"
#include "common/ErrorText.h"
#include "notifications/list/NotificationCenterMessageService.h"
#include "rx/Scheduler.h"

namespace cofferix {

NotificationStatusViewModel::NotificationStatusViewModel(
    std::shared_ptr<NotificationCenterMessageServiceProtocol> notificationService,
    vexo::Logger& logger)
    : m_notificationService(std::move(notificationService)), m_logger(logger) {}

void NotificationStatusViewModel::startListeningForStatusUpdates() {
    // The bag ends the subscription before the view model goes, on the main queue where the
    // deliveries run.
    m_notificationService->notificationStatus()
        .observeOn(rx::MainScheduler())
        .subscribe(
            [this](NotificationCenterListStatus status) {
                // The delegate is looked up for each value. A status that arrives while there is
                // none is dropped and not repeated to a later delegate.
                if (const auto delegate = m_delegate.lock()) {
                    delegate->notificationStatusChanged(status);
                }
            },
            [this](rx::Error error) {
                m_logger.debug("Error while fetching the notification status " + errorText(error));
            })
        .disposed(m_disposeBag);
}

}  // namespace cofferix
