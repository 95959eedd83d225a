#include "onboarding/OnboardingTooltipDismisser.h"

namespace cofferix {

namespace {

std::function<void()>& dismisser() {
    static std::function<void()> closure;
    return closure;
}

}  // namespace

void OnboardingTooltipDismisser::set(std::function<void()> dismiss) {
    dismisser() = std::move(dismiss);
}

void OnboardingTooltipDismisser::dismiss() {
    // A copy: the closure may set the next one while it runs.
    if (const std::function<void()> closure = dismisser()) {
        closure();
    }
}

}  // namespace cofferix
