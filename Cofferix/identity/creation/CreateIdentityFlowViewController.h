#pragma once

#include <QPointer>
#include <QWidget>

#include "identity/creation/CreateIdentityViewModelDelegate.h"
#include "identity/screens/ScreenCollaborators.h"

namespace uikit {
class NavigationView;
}

namespace cofferix {

class CreateIdentityViewModel;

// The identity creation in the main window: the current step's screen over the screens'
// gradient, and the back and forward buttons, which drive the view model. A step change deletes
// the old screen (it leaves the view model at once) and shows a new one, so exactly one exists.
// GUI thread.
class CreateIdentityFlowViewController final : public QWidget,
                                               public CreateIdentityViewModelDelegate {
    Q_OBJECT
public:
    // `viewModel` outlives the controller. `sendMarketingEvent` sends "firstAppStart" when a user
    // is stored (null: nothing is sent).
    CreateIdentityFlowViewController(CreateIdentityViewModel& viewModel,
                                     ScreenCollaborators collaborators,
                                     std::function<void(const QString&)> sendFirstAppStart,
                                     QWidget* parent = nullptr);
    ~CreateIdentityFlowViewController() override;

    void identityCreationStepChanged(IdentityCreationFlowStep step) override;
    void navigationButtonsChanged(bool backEnabled, bool forwardEnabled) override;

    QWidget* contentView() const { return m_contentView; }
    QWidget* currentScreen() const { return m_currentScreen; }
    uikit::NavigationView* navigationViewWithButtons() const { return m_navigationViewWithButtons; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showStepScreen(QWidget* screen);

    CreateIdentityViewModel& m_viewModel;
    ScreenCollaborators m_collaborators;
    QWidget* m_contentView;
    QWidget* m_navigationView;
    uikit::NavigationView* m_navigationViewWithButtons;
    QPointer<QWidget> m_currentScreen;
};

}  // namespace cofferix
