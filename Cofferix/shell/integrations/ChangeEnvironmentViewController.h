#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "api/AppConfiguration.h"
#include "shell/integrations/LogoutServicePort.h"

class QComboBox;

namespace uikit {
class LockerButton;
}

namespace cofferix {

class DialogPresenter;
class PersistentStorage;

// The QA switch between the production and the staging services: stores the choice, tells the
// user that the application quits to apply it, signs out, and quits one second after the sign-out
// has finished. A window-modal dialog over the main window. GUI thread.
class ChangeEnvironmentViewController final : public QDialog, public LogoutServiceDelegate {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<LogoutServicePort> logoutService;
        std::shared_ptr<DialogPresenter> dialogs;
        std::shared_ptr<PersistentStorage> settings;
        // The environment of the run, which the pop-up selects first.
        AppConfiguration::Environment environment;
        // Ends the application without questions; by default forceQuit, then requestTermination.
        std::function<void()> quit;
    };

    ChangeEnvironmentViewController(Collaborators collaborators, QWidget* parent = nullptr);
    ~ChangeEnvironmentViewController() override;

    static constexpr int kWidth = 300;

    QComboBox* environmentSelector() const { return m_environmentSelector; }
    uikit::LockerButton* confirmButton() const { return m_confirmButton; }
    uikit::LockerButton* cancelButton() const { return m_cancelButton; }
    const QString& initialEnv() const { return m_initialEnv; }
    bool isChangeConfirmed() const { return m_isChangeConfirmed; }

    void confirmButtonAction();
    void cancelButtonAction();

    void didLogout() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Collaborators m_collaborators;
    QComboBox* m_environmentSelector;
    uikit::LockerButton* m_confirmButton;
    uikit::LockerButton* m_cancelButton;
    QString m_initialEnv;
    bool m_isChangeConfirmed = false;
};

}  // namespace cofferix
