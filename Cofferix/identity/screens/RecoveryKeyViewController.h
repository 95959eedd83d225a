#pragma once

#include <QWidget>
#include <memory>

#include "identity/screens/RecoveryKeyScreenModel.h"
#include "identity/screens/ScreenCollaborators.h"
#include "uikit/windows/InteractionDisabledViewDelegate.h"

namespace uikit {
class DashedLinesView;
class FocusAwareLabel;
class InteractionDisabledView;
class LockerButton;
class LockerLabel;
class ProgressView;
}  // namespace uikit

namespace cofferix {

// The recovery key in five groups of five in a dashed frame, two acknowledgements that must both
// be ticked, and continue. The key is only shown: a click selects it all for the desktop's copy.
// While the model makes the key the progress overlay covers the screen. When the screen goes,
// the key leaves the label and, if the clipboard still holds it, the clipboard. GUI thread.
class RecoveryKeyViewController final : public QWidget,
                                        public FlowStepScreen,
                                        public RecoveryKeyScreenObserver,
                                        public uikit::InteractionDisabledViewDelegate {
    Q_OBJECT
public:
    RecoveryKeyViewController(std::shared_ptr<RecoveryKeyScreenModel> model,
                              ScreenCollaborators collaborators, QWidget* parent = nullptr);
    ~RecoveryKeyViewController() override;

    void willDisappear() override;
    void showProgress() override;
    void hideProgress() override;
    void showAlert(const uikit::AlertInformationDataProviding& alert) override;
    void didClickInteractionDisabledView() override;

    void updateContinueButton();
    void continueButtonAction();

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::FocusAwareLabel* recoveryKeyLabel() const { return m_recoveryKeyLabel; }
    uikit::LockerButton* savedRecoveryInSafePlaceCheckbox() const { return m_firstCheckbox; }
    uikit::LockerButton* understandThatLoosingLocksMeOutCheckbox() const {
        return m_secondCheckbox;
    }
    uikit::LockerButton* continueButton() const { return m_continueButton; }
    uikit::ProgressView* progressView() const { return m_progressView; }
    uikit::InteractionDisabledView* containerView() const { return m_containerView; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void configureView();
    void clearKeyFromClipboard();

    std::shared_ptr<RecoveryKeyScreenModel> m_model;
    ScreenCollaborators m_collaborators;
    bool m_leaving = false;
    bool m_configured = false;
    QString m_shownKey;
    uikit::InteractionDisabledView* m_containerView;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    uikit::DashedLinesView* m_recoveryKeyView;
    uikit::FocusAwareLabel* m_recoveryKeyLabel;
    uikit::LockerButton* m_firstCheckbox;
    uikit::LockerButton* m_secondCheckbox;
    uikit::LockerButton* m_continueButton;
    uikit::ProgressView* m_progressView;
};

}  // namespace cofferix
