/*
 * Leads a new user from the intro sheet through a chain of tooltips, with one popover up at a
 * time. The start method either goes straight to the first tooltip or presents the intro, waiting
 * for an unlock if the secret key is not there yet; the sheet's start closure then joins the same
 * path through showStep. Every showStep call replaces m_popover and gives the new tooltip closures
 * that call showStep again, skip or finish. These closures hold the flow through a QPointer,
 * because a sheet, a tooltip or a pending unlock can outlast it.
 */
#include "onboarding/OnboardingIntroFlow.h"

#include "dispatch/MainQueue.h"
#include "foundation/AppDependencies.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "onboarding/OnboardingAnchorsProviding.h"
#include "onboarding/OnboardingScreenPresenting.h"
#include "onboarding/OnboardingTooltipDismisser.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

OnboardingIntroFlow::OnboardingIntroFlow(QObject* splitViewController, Collaborators collaborators)
    : m_splitViewController(splitViewController),
      m_privateKeyValidatorService(
          collaborators.privateKeyValidatorService
              ? std::move(collaborators.privateKeyValidatorService)
              : dependencyResolver().resolve<PrivateKeyValidatorServiceProtocol>()),
      m_settings(std::move(collaborators.settings)),
      m_screens(std::move(collaborators.screens)),
      m_track(std::move(collaborators.track)) {}

// A tooltip of a tour that is gone would only lead nowhere.
OnboardingIntroFlow::~OnboardingIntroFlow() {
    // Virtual dispatch in a destructor stops at this class, so an override of closePopover does
    // not run here.
    closePopover();
}

const OnboardingAnchorsProviding* OnboardingIntroFlow::anchors() const {
    // The interface is no QObject, hence dynamic_cast. It gives null both for a split view that is
    // gone and for one that does not implement the interface.
    return dynamic_cast<const OnboardingAnchorsProviding*>(m_splitViewController.data());
}

bool OnboardingIntroFlow::isPopoverShown() const {
    // The handle stays in m_popover after its window has closed by itself, so a non-null pointer
    // alone does not mean that a tooltip is showing.
    return m_popover && m_popover->isShown();
}

void OnboardingIntroFlow::start(bool showIntro) {
    if (!showIntro) {
        setTooltipDismisser();
        showStep(OnboardingTooltipStep::first);
        return;
    }
    if (!m_splitViewController) {
        return;
    }
    if (!m_privateKeyValidatorService) {
        return;
    }
    // With the key present the sheet is requested within this call. Otherwise start returns with
    // nothing new on screen, and isIntroShown() stays as it was until the callback runs.
    if (m_privateKeyValidatorService->keychainService().secretKey()) {
        presentIntro();
        return;
    }
    m_privateKeyValidatorService->requestSecretKey(
        dispatch::main(), [flow = QPointer<OnboardingIntroFlow>(this)](const CXSecretBytes&) {
            if (flow) {
                flow->presentIntro();
            }
        });
}

void OnboardingIntroFlow::closePopover() {
    if (m_popover) {
        m_popover->close();
    }
}

void OnboardingIntroFlow::setTooltipDismisser() {
    // The registered closure stays in place after this tour is destroyed, so it must not own the
    // flow or hold a raw pointer to it. A later tour simply replaces it.
    OnboardingTooltipDismisser::set([flow = QPointer<OnboardingIntroFlow>(this)] {
        if (flow) {
            flow->closePopover();
        }
    });
}

void OnboardingIntroFlow::presentIntro() {
    // A second request (two starts while locked) shows no second sheet.
    if (!m_splitViewController || !m_screens || m_onboardingIntroViewController) {
        return;
    }
    const QPointer<OnboardingIntroFlow> flow(this);
    m_onboardingIntroViewController = m_screens->presentIntro(
        m_splitViewController,
        [flow] {
            if (!flow) {
                return;
            }
            // Stored on the button press, before the first tooltip, so it does not depend on the
            // user finishing the tour. The pointer is cleared here too: the sheet still exists
            // while this closure runs, yet isIntroShown() must already be false.
            flow->m_settings->set(defaultsKeys::showOnboarding, false);
            flow->m_onboardingIntroViewController = nullptr;
            flow->setTooltipDismisser();
            flow->showStep(OnboardingTooltipStep::first);
        },
        [flow] {
            if (!flow) {
                return;
            }
            flow->m_settings->set(defaultsKeys::showOnboarding, false);
            flow->m_onboardingIntroViewController = nullptr;
        });
}

void OnboardingIntroFlow::showStep(OnboardingTooltipStep step) {
    // Close before letting go of the handle: destroying the handle does not by itself take the
    // window off the screen. This also means the old tooltip is gone even when no placement is
    // found below.
    closePopover();
    m_popover.reset();
    const std::optional<OnboardingTooltipPlacement> placement =
        OnboardingTooltipSteps::resolve(step, anchors());
    if (!placement || !m_screens) {
        return;
    }
    // Use placement->step from here on, not the requested step: content, successor and skip option
    // must all belong to the step that was resolved.
    const OnboardingTooltipContent content = OnboardingTooltipSteps::content(placement->step);
    const QPointer<OnboardingIntroFlow> flow(this);
    uikit::ToolTip toolTip{uikit::localizedString(content.titleKey),
                           uikit::localizedString(content.subtitleKey),
                           uikit::localizedString(content.primaryButtonKey),
                           std::nullopt,
                           {},
                           {}};
    if (content.secondaryButtonKey) {
        toolTip.secondaryButtonText = uikit::localizedString(*content.secondaryButtonKey);
    }
    if (const std::optional<OnboardingTooltipStep> next =
            OnboardingTooltipSteps::next(placement->step)) {
        toolTip.onPrimaryButtonClick = [flow, next = *next] {
            if (flow) {
                flow->closePopover();
                flow->showStep(next);
            }
        };
        // skipOption is dereferenced unchecked, so a step that has a successor must also have a
        // skip option.
        toolTip.onSecondaryButtonClick =
            [flow, option = *OnboardingTooltipSteps::skipOption(placement->step)] {
                if (flow) {
                    flow->skip(option);
                }
            };
    } else {
        // On the last step both buttons finish the tour, so a secondary button there reports the
        // done event and not a skip.
        const auto done = [flow] {
            if (!flow) {
                return;
            }
            if (flow->m_track) {
                flow->m_track(OnboardingTooltipSteps::doneEvent());
            }
            flow->closePopover();
        };
        toolTip.onPrimaryButtonClick = done;
        toolTip.onSecondaryButtonClick = done;
    }
    m_popover = m_screens->showToolTip(placement->anchor, std::move(toolTip));
}

void OnboardingIntroFlow::skip(OnboardingSkipOption option) {
    if (m_track) {
        m_track(OnboardingTooltipSteps::skipEvent(option));
    }
    closePopover();
}

}  // namespace cofferix
