#pragma once

#include <memory>

#include "lockers/readonly/ReadonlyFileOpenAlertDTO.h"
#include "lockers/readonly/ReadonlyFileOpenCoordinatorInterface.h"

namespace cofferix {

class ModalNotification;
class ReadonlyItemServiceProtocol;

// Shows the view-only warning through the shared modal presenter; the alert's box stores the
// setting at once (ticked: do not warn again), whether or not the button is pressed after.
class ReadonlyFileOpenCoordinator final : public ReadonlyFileOpenCoordinatorInterface {
public:
    ReadonlyFileOpenCoordinator(std::shared_ptr<ModalNotification> modalViewPresenter,
                                std::shared_ptr<ReadonlyItemServiceProtocol> readonlyService);

    static std::shared_ptr<const ReadonlyFileOpenAlertDTO> makeAlertDTO();
    void showReadonlyAlert(Completion completion) override;

private:
    std::shared_ptr<ModalNotification> m_modalViewPresenter;
    std::shared_ptr<ReadonlyItemServiceProtocol> m_readonlyService;
};

}  // namespace cofferix
