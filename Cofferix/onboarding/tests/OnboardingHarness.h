#pragma once

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "common/analytics/TrackableEvent.h"
#include "foundation/DependencySet.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "onboarding/OnboardingAnchorsProviding.h"
#include "onboarding/OnboardingIntroFlow.h"
#include "onboarding/OnboardingScreens.h"
#include "storage/settings/PersistentStorage.h"
#include "unlock/testing/UnlockDoubles.h"

class QPushButton;

namespace cofferix {
class OnboardingIntroViewController;
class OnboardingTooltipPopover;
}  // namespace cofferix

namespace onboardingtest {

// A split view with a view in place of every anchor; a test deletes or hides the ones it wants
// missing.
class FakeSplitView final : public QWidget, public cofferix::OnboardingAnchorsProviding {
public:
    FakeSplitView();

    QWidget* firstLockerCellView(cofferix::OnboardingLockerType type) const override;
    std::optional<cofferix::OnboardingCenterSceneAnchors> centerSceneMainController()
        const override;
    QWidget* lockToolbarItemView() const override { return lockItem; }

    QPointer<QWidget> localCell, cloudCell, emptyStack, firstItem, lockItem;
    bool hasCenterScene = true;
    bool emptyStateVisible = false;
};

// One tour over the fake split view, shown offscreen, with the real validator over a key store
// in memory, the application's sheets and recorded events.
struct TourHarness {
    TourHarness();
    ~TourHarness();

    // Makes the flow over `splitView` (the harness's own pane when not given).
    cofferix::OnboardingIntroFlow& makeFlow(QObject* splitView);
    cofferix::OnboardingIntroFlow& makeFlow() { return makeFlow(pane.get()); }
    void unlock();

    // The tooltip on screen, or null.
    cofferix::OnboardingTooltipPopover* shownTooltip() const;
    cofferix::OnboardingIntroViewController* shownIntro() const;
    // Clicks a button of the tooltip on screen.
    void clickPrimary() const;
    void clickSecondary() const;
    QStringList trackedActions() const;

    QTemporaryDir folder;
    std::shared_ptr<cofferix::PersistentStorage> settings;
    std::shared_ptr<unlocktest::MemoryKeychain> keychain =
        std::make_shared<unlocktest::MemoryKeychain>();
    cofferix::DependencySet set;
    std::shared_ptr<cofferix::PrivateKeyValidatorService> validator;
    std::vector<cofferix::TrackableEvent> events;
    std::shared_ptr<cofferix::OnboardingScreens> screens;
    std::unique_ptr<FakeSplitView> pane = std::make_unique<FakeSplitView>();
    std::unique_ptr<cofferix::OnboardingIntroFlow> flow;
};

}  // namespace onboardingtest
