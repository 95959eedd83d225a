#pragma once

#include <functional>

#include "common/analytics/TrackableEvent.h"
#include "onboarding/OnboardingScreenPresenting.h"

class QDialog;

namespace cofferix {

// The tour's screens as widgets: the intro sheet through the application's sheet presentation
// and the tooltips as OnboardingTooltipPopover windows. GUI thread.
class OnboardingScreens final : public OnboardingScreenPresenting {
public:
    // Shows `sheet` window-modal over `presenter` and deletes it once dismissed (or at once when
    // it cannot be shown).
    using PresentSheet = std::function<void(QDialog* sheet, QWidget* presenter)>;

    OnboardingScreens(PresentSheet presentSheet, std::function<void(const TrackableEvent&)> track);

    QPointer<QObject> presentIntro(QObject* splitView, std::function<void()> onStart,
                                   std::function<void()> onSkip) override;
    std::unique_ptr<OnboardingPopover> showToolTip(QWidget* anchor,
                                                   uikit::ToolTip toolTip) override;

private:
    PresentSheet m_presentSheet;
    std::function<void(const TrackableEvent&)> m_track;
};

}  // namespace cofferix
