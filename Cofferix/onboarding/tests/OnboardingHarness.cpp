#include "OnboardingHarness.h"

#include <gtest/gtest.h>

#include <QTest>

#include "VexoLogger/Logger.h"
#include "foundation/AppDependencies.h"
#include "onboarding/OnboardingIntroViewController.h"
#include "onboarding/OnboardingTooltipPopover.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/tooltips/ToolTipViewController.h"

namespace onboardingtest {

using namespace cofferix;

namespace {

QWidget* addView(QWidget* parent, const char* name, const QRect& frame) {
    auto* view = new QWidget(parent);
    view->setObjectName(QString::fromUtf8(name));
    view->setGeometry(frame);
    return view;
}

}  // namespace

FakeSplitView::FakeSplitView() {
    setObjectName(QStringLiteral("splitView"));
    resize(900, 600);
    lockItem = addView(this, "lockItem", QRect(820, 8, 40, 30));
    localCell = addView(this, "localCell", QRect(10, 60, 180, 30));
    cloudCell = addView(this, "cloudCell", QRect(10, 100, 180, 30));
    firstItem = addView(this, "firstItem", QRect(300, 60, 100, 100));
    emptyStack = addView(this, "emptyStack", QRect(350, 220, 300, 150));
}

QWidget* FakeSplitView::firstLockerCellView(OnboardingLockerType type) const {
    return type == OnboardingLockerType::local ? localCell.data() : cloudCell.data();
}

std::optional<OnboardingCenterSceneAnchors> FakeSplitView::centerSceneMainController() const {
    if (!hasCenterScene) {
        return std::nullopt;
    }
    return OnboardingCenterSceneAnchors{emptyStack, emptyStateVisible, firstItem};
}

TourHarness::TourHarness()
    : settings(std::make_shared<PersistentStorage>(SettingsFile(folder.path(), vexo::appLogger()),
                                                   vexo::appLogger())),
      validator(PrivateKeyValidatorService::create({keychain, settings, &set, &vexo::appLogger()})),
      screens(std::make_shared<OnboardingScreens>(
          [](QDialog* sheet, QWidget* over) {
              AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>()->presentAsSheet(
                  sheet, over);
          },
          [this](const TrackableEvent& event) { events.push_back(event); })) {
    // The unlock stores the key only for a stored user.
    settings->set(defaultsKeys::currentUserData,
                  QByteArrayLiteral(R"({"id": 7, "email": "someone@example.com",
                      "salt": "c2FsdHNhbHRzYWx0c2FsdA==", "created_at": "2024-01-02T03:04:05+0000",
                      "updated_at": "2024-01-02T03:04:05+0000", "verified": true,
                      "uuid": "00000000-0000-4000-8000-000000000001"})"));
    settings->set(defaultsKeys::showOnboarding, true);
    // Away from the screen's edges, so a tooltip is never pushed sideways.
    pane->move(200, 100);
    pane->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
}

TourHarness::~TourHarness() {
    flow.reset();
}

OnboardingIntroFlow& TourHarness::makeFlow(QObject* splitView) {
    flow = std::make_unique<OnboardingIntroFlow>(
        splitView, OnboardingIntroFlow::Collaborators{
                       settings, validator, screens,
                       [this](const TrackableEvent& event) { events.push_back(event); }});
    return *flow;
}

void TourHarness::unlock() {
    validator->handleKeyUnlock(CXSecretBytes(std::vector<std::uint8_t>(64, 0x5a)));
}

OnboardingTooltipPopover* TourHarness::shownTooltip() const {
    for (OnboardingTooltipPopover* popover : pane->findChildren<OnboardingTooltipPopover*>()) {
        if (popover->isVisible()) {
            return popover;
        }
    }
    return nullptr;
}

OnboardingIntroViewController* TourHarness::shownIntro() const {
    for (auto* intro : pane->findChildren<OnboardingIntroViewController*>()) {
        if (intro->isVisible()) {
            return intro;
        }
    }
    return nullptr;
}

void TourHarness::clickPrimary() const {
    ASSERT_TRUE(shownTooltip());
    shownTooltip()->content()->primaryButton()->click();
}

void TourHarness::clickSecondary() const {
    ASSERT_TRUE(shownTooltip());
    shownTooltip()->content()->secondaryButton()->click();
}

QStringList TourHarness::trackedActions() const {
    QStringList actions;
    for (const TrackableEvent& event : events) {
        actions << rawValue(event.category) + QLatin1Char('/') + rawValue(event.action) +
                       QLatin1Char('/') + event.label;
    }
    return actions;
}

}  // namespace onboardingtest
