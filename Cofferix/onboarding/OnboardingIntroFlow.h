#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "onboarding/OnboardingTooltipSteps.h"

namespace cofferix {

class OnboardingAnchorsProviding;
class OnboardingPopover;
class OnboardingScreenPresenting;
class PersistentStorage;
class PrivateKeyValidatorServiceProtocol;

// The tour for a new user: the intro sheet over the main window, then four tooltips pointing at
// the first local locker, the first cloud locker, the file area and the lock button. Its owner
// (the main window or the Help menu) keeps it; closures handed out hold it weakly. GUI thread.
class OnboardingIntroFlow : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<PersistentStorage> settings;
        // Resolved from the dependency set when empty.
        std::shared_ptr<PrivateKeyValidatorServiceProtocol> privateKeyValidatorService;
        std::shared_ptr<OnboardingScreenPresenting> screens;
        std::function<void(const TrackableEvent&)> track;
    };

    // `splitViewController` is held weakly; it gives the anchors when it implements
    // OnboardingAnchorsProviding.
    OnboardingIntroFlow(QObject* splitViewController, Collaborators collaborators);
    ~OnboardingIntroFlow() override;

    // Without the intro: sets the tooltip dismisser and shows the first tooltip. With it: only
    // over a split view, at once while the key store holds the unlocked key, else after the next
    // unlock.
    virtual void start(bool showIntro);
    // Closes the tooltip on screen; nothing without one.
    virtual void closePopover();

    bool isIntroShown() const { return !m_onboardingIntroViewController.isNull(); }
    bool isPopoverShown() const;

private:
    void presentIntro();
    void showStep(OnboardingTooltipStep step);
    void skip(OnboardingSkipOption option);
    void setTooltipDismisser();
    const OnboardingAnchorsProviding* anchors() const;

    std::unique_ptr<OnboardingPopover> m_popover;
    QPointer<QObject> m_onboardingIntroViewController;
    QPointer<QObject> m_splitViewController;
    std::shared_ptr<PrivateKeyValidatorServiceProtocol> m_privateKeyValidatorService;
    std::shared_ptr<PersistentStorage> m_settings;
    std::shared_ptr<OnboardingScreenPresenting> m_screens;
    std::function<void(const TrackableEvent&)> m_track;
};

}  // namespace cofferix
