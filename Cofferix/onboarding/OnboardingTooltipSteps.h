#pragma once

#include <QString>
#include <optional>

#include "common/analytics/EventLabels.h"
#include "common/analytics/TrackableEvent.h"

class QWidget;

namespace cofferix {

class OnboardingAnchorsProviding;

// The tour's four tooltips, in order: the first local locker, the first cloud locker, the file
// area and the lock button.
enum class OnboardingTooltipStep { first = 1, second, third, fourth };

// The localisation keys of one tooltip; the last one has no secondary button.
struct OnboardingTooltipContent {
    QString titleKey;
    QString subtitleKey;
    QString primaryButtonKey;
    std::optional<QString> secondaryButtonKey;
};

struct OnboardingTooltipPlacement {
    OnboardingTooltipStep step;
    QWidget* anchor;
};

// Which tooltip shows and what it points at. No widgets are touched: the anchors' answers decide.
class OnboardingTooltipSteps {
public:
    static OnboardingTooltipContent content(OnboardingTooltipStep step);
    // What skipping at the step reports; none at the last step, which cannot be skipped.
    static std::optional<OnboardingSkipOption> skipOption(OnboardingTooltipStep step);
    static std::optional<OnboardingTooltipStep> next(OnboardingTooltipStep step);
    // The usage events of skipping (at the intro or a tooltip) and of finishing the tour.
    static TrackableEvent skipEvent(OnboardingSkipOption option);
    static TrackableEvent doneEvent();
    // The tooltip shown when the tour reaches `step`: a missing locker cell passes steps 1 and 2
    // on; a missing file area or lock item ends the tour (none). Without anchors (null) only
    // the ending is left.
    static std::optional<OnboardingTooltipPlacement> resolve(
        OnboardingTooltipStep step, const OnboardingAnchorsProviding* anchors);
};

}  // namespace cofferix
