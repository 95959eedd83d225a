#pragma once

#include <QDialog>
#include <functional>

#include "common/analytics/TrackableEvent.h"

namespace uikit {
class LockerButton;
class LockerLabel;
}  // namespace uikit

namespace cofferix {

// The intro sheet of the tour: a title, a subtitle, start and skip. Either button runs its closure
// and then dismisses the sheet; Escape does neither. GUI thread.
class OnboardingIntroViewController final : public QDialog {
    Q_OBJECT
public:
    explicit OnboardingIntroViewController(std::function<void(const TrackableEvent&)> track,
                                           QWidget* parent = nullptr);

    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }
    uikit::LockerLabel* subtitleLabel() const { return m_subtitleLabel; }
    uikit::LockerButton* startButton() const { return m_startButton; }
    uikit::LockerButton* skipButton() const { return m_skipButton; }

    std::function<void()> onStart;
    std::function<void()> onSkip;

    void startButtonClicked();
    void skipButtonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    uikit::LockerButton* m_startButton;
    uikit::LockerButton* m_skipButton;
    std::function<void(const TrackableEvent&)> m_track;
};

}  // namespace cofferix
