#include "onboarding/OnboardingTooltipSteps.h"

#include "onboarding/OnboardingAnchorsProviding.h"

namespace cofferix {

namespace {

OnboardingTooltipContent keys(const char* ordinal, const char* primary, bool secondary) {
    const QString prefix = QStringLiteral("onboarding_tooltips_") + QLatin1String(ordinal);
    OnboardingTooltipContent content{
        prefix + QStringLiteral("_title"), prefix + QStringLiteral("_subtitle"),
        prefix + QLatin1Char('_') + QLatin1String(primary) + QStringLiteral("_button_title"),
        std::nullopt};
    if (secondary) {
        content.secondaryButtonKey = prefix + QStringLiteral("_secondary_button_title");
    }
    return content;
}

QWidget* anchorOf(OnboardingTooltipStep step, const OnboardingAnchorsProviding& anchors) {
    switch (step) {
        case OnboardingTooltipStep::first:
            return anchors.firstLockerCellView(OnboardingLockerType::local);
        case OnboardingTooltipStep::second:
            return anchors.firstLockerCellView(OnboardingLockerType::cloud);
        case OnboardingTooltipStep::third: {
            const std::optional<OnboardingCenterSceneAnchors> scene =
                anchors.centerSceneMainController();
            if (!scene) {
                return nullptr;
            }
            if (scene->emptyScreenStackView && scene->isEmptyStateViewVisible) {
                return scene->emptyScreenStackView;
            }
            return scene->firstItemView;
        }
        case OnboardingTooltipStep::fourth:
            return anchors.lockToolbarItemView();
    }
    return nullptr;
}

}  // namespace

OnboardingTooltipContent OnboardingTooltipSteps::content(OnboardingTooltipStep step) {
    switch (step) {
        case OnboardingTooltipStep::first:
            return keys("first", "primary", true);
        case OnboardingTooltipStep::second:
            return keys("second", "done", true);
        case OnboardingTooltipStep::third:
            return keys("third", "done", true);
        case OnboardingTooltipStep::fourth:
            return keys("fourth", "done", false);
    }
    return {};
}

std::optional<OnboardingSkipOption> OnboardingTooltipSteps::skipOption(OnboardingTooltipStep step) {
    switch (step) {
        case OnboardingTooltipStep::first:
            return OnboardingSkipOption::yourLockers;
        case OnboardingTooltipStep::second:
            return OnboardingSkipOption::cofferixCloud;
        case OnboardingTooltipStep::third:
            return OnboardingSkipOption::openEditSave;
        case OnboardingTooltipStep::fourth:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<OnboardingTooltipStep> OnboardingTooltipSteps::next(OnboardingTooltipStep step) {
    if (step == OnboardingTooltipStep::fourth) {
        return std::nullopt;
    }
    return static_cast<OnboardingTooltipStep>(static_cast<int>(step) + 1);
}

TrackableEvent OnboardingTooltipSteps::skipEvent(OnboardingSkipOption option) {
    return TrackableEvent{EventCategory::userOnboarding, EventAction::skipOnboardingScreenAction,
                          rawValue(option)};
}

TrackableEvent OnboardingTooltipSteps::doneEvent() {
    return TrackableEvent{EventCategory::userOnboarding, EventAction::doneOnboardingFlowClickAction,
                          QString()};
}

std::optional<OnboardingTooltipPlacement> OnboardingTooltipSteps::resolve(
    OnboardingTooltipStep step, const OnboardingAnchorsProviding* anchors) {
    for (std::optional<OnboardingTooltipStep> current = step; current; current = next(*current)) {
        if (QWidget* anchor = anchors ? anchorOf(*current, *anchors) : nullptr) {
            return OnboardingTooltipPlacement{*current, anchor};
        }
        const bool passesOn =
            *current == OnboardingTooltipStep::first || *current == OnboardingTooltipStep::second;
        if (!passesOn) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
