/*
 * Builds the environment dialog and takes a change through its steps. Confirm stores the new name,
 * shows a notice and, once that is answered, asks the logout service to sign out; the service
 * calls back didLogout, which closes the dialog and schedules the quit. The dialog is a delegate
 * of the service for its whole life, so m_isChangeConfirmed tells the sign-out it asked for from
 * any other. Cancel, or confirming the environment already in use, only closes the dialog.
 */
#include "shell/integrations/ChangeEnvironmentViewController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include "dispatch/MainQueue.h"
#include "shell/DialogPresenter.h"
#include "shell/Termination.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/LockerButtonDTO.h"

namespace cofferix {

namespace {

// White text; the Confirm button over its gradient, Cancel plain.
uikit::LockerButtonDTO buttonStyle(uikit::ColorList gradient) {
    uikit::LockerButtonDTO::Spec look;
    look.fontSize = 12;
    look.fontColor = Qt::white;
    look.cornerRadius = 6;
    look.horizontalInset = 18;
    look.verticalInset = 8;
    look.gradientColors = std::move(gradient);
    return uikit::LockerButtonDTO(look);
}

}  // namespace

ChangeEnvironmentViewController::ChangeEnvironmentViewController(Collaborators collaborators,
                                                                 QWidget* parent)
    : QDialog(parent),
      m_collaborators(std::move(collaborators)),
      m_environmentSelector(new QComboBox(this)),
      m_confirmButton(new uikit::LockerButton(this)),
      m_cancelButton(new uikit::LockerButton(this)) {
    // A caller may pass its own way to quit, which then replaces this one entirely. Here forceQuit
    // is set before the request, so the flag already holds when the termination is handled.
    if (!m_collaborators.quit) {
        m_collaborators.quit = [] {
            forceQuit = true;
            requestTermination(TerminationOrigin::environmentSwitch);
        };
    }
    setObjectName(QStringLiteral("changeEnvironmentScreen"));
    setWindowTitle(QStringLiteral("Change Environment"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(35, 38, 42));
    setPalette(palette);
    // Registers the bare pointer, which the destructor takes out again; without that the service
    // would call a destroyed dialog. The service must therefore not be null.
    m_collaborators.logoutService->delegates.add(this);

    m_environmentSelector->setObjectName(QStringLiteral("environmentSelector"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_cancelButton->configure(QStringLiteral("Cancel"), buttonStyle({}));
    m_confirmButton->configure(QStringLiteral("Confirm"),
                               buttonStyle({QColor(127, 122, 238), QColor(104, 100, 197)}));
    connect(m_cancelButton, &QPushButton::clicked, this,
            &ChangeEnvironmentViewController::cancelButtonAction);
    connect(m_confirmButton, &QPushButton::clicked, this,
            &ChangeEnvironmentViewController::confirmButtonAction);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmButton);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(32);
    stack->setContentsMargins(16, 32, 16, 32);
    stack->addWidget(m_environmentSelector, 0, Qt::AlignHCenter);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);

    for (AppConfiguration::Environment environment : AppConfiguration::allEnvironments()) {
        m_environmentSelector->addItem(AppConfiguration::rawValue(environment));
    }
    // The comparison value is the environment of this run, not the stored setting. After a choice
    // was stored but not yet applied by a restart, the two can differ.
    m_initialEnv = AppConfiguration::rawValue(m_collaborators.environment);
    m_environmentSelector->setCurrentText(m_initialEnv);
}

ChangeEnvironmentViewController::~ChangeEnvironmentViewController() {
    m_collaborators.logoutService->delegates.remove(this);
}

void ChangeEnvironmentViewController::showEvent(QShowEvent* event) {
    // No full screen and no resizing: the switch keeps its size.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QDialog::showEvent(event);
}

void ChangeEnvironmentViewController::cancelButtonAction() {
    close();
}

void ChangeEnvironmentViewController::confirmButtonAction() {
    const QString selected = m_environmentSelector->currentText();
    // No selection or a name that AppConfiguration does not know ends here, before anything is
    // stored, and the dialog stays open.
    if (m_environmentSelector->currentIndex() < 0 ||
        !AppConfiguration::environmentFromRawValue(selected)) {
        return;
    }
    if (selected == m_initialEnv) {
        close();
        return;
    }
    // Written before the notice is answered, so the choice stays stored even if the dialog is
    // destroyed while the notice is up.
    m_collaborators.settings->set(defaultsKeys::cofferixAppEnvironment, selected);
    // The answer can come after the dialog is gone. The guarded pointer is then null and the
    // callback does nothing, so no sign-out follows.
    QPointer<ChangeEnvironmentViewController> self(this);
    // The notice has text for a single button, and the callback does not look at which button it
    // was given: every answer leads to the sign-out.
    const uikit::AlertInformationDataProviding notice{
        QStringLiteral("App will quit and need to be restarted to apply the change"), std::nullopt,
        uikit::localizedString(QStringLiteral("modal_notification_button_confirm")), std::nullopt};
    m_collaborators.dialogs->showAlert(
        notice,
        [self](DialogPresenter::AlertButton) {
            if (!self) {
                return;
            }
            // Set before logout(), because the service may call didLogout before logout() returns,
            // and with the flag still false that call would be ignored.
            self->m_isChangeConfirmed = true;
            self->m_collaborators.logoutService->logout(ActionSelectedFrom::mainApp);
        },
        this);
}

void ChangeEnvironmentViewController::didLogout() {
    // The user can also be signed out for other reasons while the dialog is open; that must
    // neither close it nor quit the application.
    if (!m_isChangeConfirmed) {
        return;
    }
    close();
    // The callback holds a copy of quit and not the dialog, so it still works if the dialog is
    // destroyed within that second.
    dispatch::delayOnMain(1.0, [quit = m_collaborators.quit] { quit(); });
}

}  // namespace cofferix
