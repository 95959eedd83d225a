#pragma once

#include <QPointer>
#include <memory>

#include "lockers/creation/CreateLockerViewModel.h"
#include "uikit/windows/ViewControllerClosableWithESC.h"

class QComboBox;
class QLabel;

namespace uikit {
class LockerButton;
class LockerLabel;
class LockerTextField;
}  // namespace uikit

namespace cofferix {

class DialogPresenter;

// The sheet that makes a new, empty locker: its name, cloud or local, and for a local one the
// folder it goes into. Shown window-modal over the main window's content with open(); the view
// model does the checks and the hand-over to the locker list.
class CreateLockerPanelViewController final : public uikit::ViewControllerClosableWithESC {
    Q_OBJECT
public:
    CreateLockerPanelViewController(LockerCreationSource source, LockerType initialType,
                                    CreateLockerViewModel::Collaborators collaborators,
                                    std::shared_ptr<DialogPresenter> dialogs,
                                    QWidget* parent = nullptr);
    ~CreateLockerPanelViewController() override;

    CreateLockerViewModel& viewModel() const { return *m_viewModel; }

    void cancelButtonAction();
    void cloudButtonPressed();
    void localButtonPressed();
    void locationSelected(int index);
    void createButtonAction();

private:
    void applyTypeState();
    void rebuildLocationMenu();
    void openSavePanel();
    void showAlertFor(CreateLockerViewModel::Outcome outcome);
    void shapeTypeSwitch();

    CreateLockerViewModel* m_viewModel;
    std::shared_ptr<DialogPresenter> m_dialogs;
    QPointer<QWidget> m_topcontainerView;
    QPointer<QLabel> m_lockerImage;
    QPointer<uikit::LockerLabel> m_titleLabel;
    QPointer<uikit::LockerLabel> m_subtitleLabel;
    QPointer<uikit::LockerLabel> m_nameLabel;
    QPointer<uikit::LockerLabel> m_locationLabel;
    QPointer<uikit::LockerTextField> m_fileNameTextField;
    QPointer<QComboBox> m_locationPicker;
    QPointer<uikit::LockerButton> m_cancelButton;
    QPointer<uikit::LockerButton> m_confirmationButton;
    QPointer<QWidget> m_separatorView;
    QPointer<QWidget> m_locationContainerView;
    QPointer<uikit::LockerButton> m_cloudButton;
    QPointer<uikit::LockerButton> m_localButton;
};

// Opens the panel as a sheet over `over` (the main window's content); it deletes itself when it
// closes. What the locker list pane's "New Locker..." calls with createFromLeftSidebar.
CreateLockerPanelViewController* presentCreateLockerPanel(
    QWidget* over, LockerCreationSource source, CreateLockerViewModel::Collaborators collaborators,
    std::shared_ptr<DialogPresenter> dialogs);

}  // namespace cofferix
