/*
 * Puts the tour's sheet and tooltips up as Qt windows and gives the caller weak handles to them.
 * The windows' lifetime lies with the sheet presentation or with the tooltip window itself, not
 * with whoever holds the handle.
 */
#include "onboarding/OnboardingScreens.h"

#include "onboarding/OnboardingIntroViewController.h"
#include "onboarding/OnboardingTooltipPopover.h"

namespace cofferix {

namespace {

// The window deletes itself on close, which nulls the QPointer, so a second close() does nothing
// and isShown() turns false. Destroying this handle leaves the window open.
class PopoverWindow final : public OnboardingPopover {
public:
    explicit PopoverWindow(OnboardingTooltipPopover* window) : m_window(window) {}
    void close() override {
        if (m_window) {
            m_window->close();
        }
    }
    bool isShown() const override { return m_window && m_window->isVisible(); }

private:
    QPointer<OnboardingTooltipPopover> m_window;
};

}  // namespace

OnboardingScreens::OnboardingScreens(PresentSheet presentSheet,
                                     std::function<void(const TrackableEvent&)> track)
    : m_presentSheet(std::move(presentSheet)), m_track(std::move(track)) {}

QPointer<QObject> OnboardingScreens::presentIntro(QObject* splitView, std::function<void()> onStart,
                                                  std::function<void()> onSkip) {
    auto* presenter = qobject_cast<QWidget*>(splitView);
    if (!presenter || !m_presentSheet) {
        return nullptr;
    }
    auto* intro = new OnboardingIntroViewController(m_track);
    intro->onStart = std::move(onStart);
    intro->onSkip = std::move(onSkip);
    // Taken before presenting, since m_presentSheet may delete the sheet at once; the caller then
    // gets null instead of a dangling pointer.
    QPointer<QObject> shown(intro);
    m_presentSheet(intro, presenter);
    return shown;
}

std::unique_ptr<OnboardingPopover> OnboardingScreens::showToolTip(QWidget* anchor,
                                                                  uikit::ToolTip toolTip) {
    auto* window = new OnboardingTooltipPopover(anchor, std::move(toolTip));
    window->show();
    return std::make_unique<PopoverWindow>(window);
}

}  // namespace cofferix
