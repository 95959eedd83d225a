#include "lockers/readonly/ReadonlyFileOpenCoordinator.h"

#include "lockers/readonly/ReadonlyItemServiceProtocol.h"

namespace cofferix {

ReadonlyFileOpenCoordinator::ReadonlyFileOpenCoordinator(
    std::shared_ptr<ModalNotification> modalViewPresenter,
    std::shared_ptr<ReadonlyItemServiceProtocol> readonlyService)
    : m_modalViewPresenter(std::move(modalViewPresenter)),
      m_readonlyService(std::move(readonlyService)) {}

std::shared_ptr<const ReadonlyFileOpenAlertDTO> ReadonlyFileOpenCoordinator::makeAlertDTO() {
    return std::make_shared<const ReadonlyFileOpenAlertDTO>();
}

void ReadonlyFileOpenCoordinator::showReadonlyAlert(Completion completion) {
    std::weak_ptr<ReadonlyItemServiceProtocol> service = m_readonlyService;
    m_modalViewPresenter->show(
        makeAlertDTO(),
        [completion = std::move(completion)](const ModalNotificationButtonConfigurable& pressed) {
            if (completion) {
                completion(pressed);
            }
        },
        [service](const ModalNotificationCheckboxConfigurable&, bool ticked) {
            if (const auto readonlyService = service.lock()) {
                readonlyService->setShouldShowReadonlyOpenConfirmation(!ticked);
            }
        });
}

}  // namespace cofferix
