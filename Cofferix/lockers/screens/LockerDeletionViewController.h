#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "uikit/decor/SoundPlayer.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"

class QLabel;

namespace uikit {
class LockerButton;
class LockerLabel;
class LockerTextField;
}  // namespace uikit
namespace vexo {
class Logger;
}

namespace cofferix {

class CommonError;
class LockerDeletionViewModel;

// The deletion panel, a window-modal sheet over the main window: it names the locker, asks for
// the first letters of its name and warns when the locker is shared. Delete starts the view
// model's deletion and dismisses the panel at once; the outcome comes later.
class LockerDeletionViewController : public uikit::ViewControllerClosableWithESC {
    Q_OBJECT
public:
    // `showAlert` shows an error modally, also after the panel has gone.
    LockerDeletionViewController(std::shared_ptr<LockerDeletionViewModel> viewModel,
                                 std::function<void(const CommonError&)> showAlert,
                                 QWidget* parent = nullptr);
    ~LockerDeletionViewController() override;

    // Makes the sheet over `window` and shows it; it deletes itself once the deletion is over.
    static LockerDeletionViewController* present(QWidget* window,
                                                 std::shared_ptr<LockerDeletionViewModel> viewModel,
                                                 std::function<void(const CommonError&)> showAlert);

    void controlTextDidChange();
    void cancelButtonAction();
    void deleteButtonAction();

    QLabel* lockerImageView = nullptr;
    uikit::LockerLabel* titleLabel = nullptr;
    uikit::LockerLabel* subtitleLabel = nullptr;
    uikit::LockerTextField* lockerNameTextField = nullptr;
    uikit::LockerLabel* shareInformationLabel = nullptr;
    uikit::LockerButton* cancelButton = nullptr;
    uikit::LockerButton* deleteButton = nullptr;
    uikit::SoundPlayer soundPlayer;
    std::shared_ptr<LockerDeletionViewModel> viewModel;

private:
    void viewDidLoad();

    std::function<void(const CommonError&)> m_showAlert;
};

}  // namespace cofferix
