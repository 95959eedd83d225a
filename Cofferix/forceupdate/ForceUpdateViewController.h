#pragma once

#include <QWidget>

#include "forceupdate/ForceUpdateViewModel.h"
#include "uikit/style/LockerButtonDTO.h"

class QLabel;
class QVBoxLayout;

namespace uikit {
class LockerButton;
class LockerLabel;
class SpinnerIndicator;
}  // namespace uikit

namespace cofferix {

// The forced-update screen: image, title, description, the two buttons (or the spinner while
// downloading) centred on a dark background. Every appearance puts it back in the `update`
// state; none of its buttons closes it. GUI thread.
class ForceUpdateViewController final : public QWidget, public ForceUpdateViewControllerType {
    Q_OBJECT
public:
    explicit ForceUpdateViewController(QWidget* parent = nullptr);
    // With the view model's collaborators (tests).
    explicit ForceUpdateViewController(ForceUpdateViewModel::Collaborators collaborators,
                                       QWidget* parent = nullptr);
    ~ForceUpdateViewController() override;

    static constexpr int kOuterMargin = 160;
    static constexpr QSize kButtonSize{138, 26};
    static constexpr QSize kImageSize{60, 60};

    ForceUpdateViewModel& viewModel() { return m_viewModel; }

    void showContent(const ForceUpdateStateContent& content) override;
    void primaryAction();
    void secondaryAction();

    QWidget* buttonsStackView() const { return m_buttonsStackView; }
    QLabel* imageView() const { return m_imageView; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* descriptionLabel() const { return m_descriptionLabel; }
    uikit::SpinnerIndicator* activityIndicator() const { return m_activityIndicator; }
    uikit::LockerButton* primaryButton() const { return m_primaryButton; }
    uikit::LockerButton* secondaryButton() const { return m_secondaryButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();

    ForceUpdateViewModel m_viewModel;
    QVBoxLayout* m_mainStackView;
    QWidget* m_buttonsStackView;
    QLabel* m_imageView;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_descriptionLabel;
    uikit::SpinnerIndicator* m_activityIndicator;
    uikit::LockerButton* m_primaryButton;
    uikit::LockerButton* m_secondaryButton;
};

// The two buttons' styles.
uikit::LockerButtonDTO forceUpdatePrimaryButtonStyle();
uikit::LockerButtonDTO forceUpdateSecondaryButtonStyle();

}  // namespace cofferix
