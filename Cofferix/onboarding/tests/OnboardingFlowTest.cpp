#include <gtest/gtest.h>

#include <QTest>

#include "OnboardingHarness.h"
#include "ShellFakes.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "onboarding/OnboardingIntroViewController.h"
#include "onboarding/OnboardingTooltipPopover.h"
#include "onboarding/OnboardingTooltipSteps.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/menus/HelpMenu.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/tooltips/ToolTipViewController.h"

namespace {

using namespace cofferix;
using namespace onboardingtest;
using dispatch::testing::drainMainQueue;

QString text(const char* key) {
    return uikit::localizedString(QString::fromUtf8(key));
}

// Which tooltip comes first for the anchors that exist; decided without showing a window.
struct StartCase {
    const char* name;
    bool local, cloud, centerScene, emptyStateVisible, firstItem;
    std::optional<OnboardingTooltipStep> step;
    const char* anchor;  // object name
};

class FirstTooltip : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstTooltip, IsTheFirstStepWhoseAnchorExists) {
    const StartCase& c = GetParam();
    FakeSplitView pane;
    if (!c.local) {
        delete pane.localCell;
    }
    if (!c.cloud) {
        delete pane.cloudCell;
    }
    if (!c.firstItem) {
        delete pane.firstItem;
    }
    pane.hasCenterScene = c.centerScene;
    pane.emptyStateVisible = c.emptyStateVisible;
    const auto placement = OnboardingTooltipSteps::resolve(OnboardingTooltipStep::first, &pane);
    ASSERT_EQ(placement.has_value(), c.step.has_value());
    if (placement) {
        EXPECT_EQ(placement->step, *c.step);
        EXPECT_EQ(placement->anchor->objectName(), QString::fromUtf8(c.anchor));
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnboardingFlow, FirstTooltip,
    ::testing::Values(
        StartCase{"AllAnchors", true, true, true, false, true, OnboardingTooltipStep::first,
                  "localCell"},
        StartCase{"NoLocalLocker", false, true, true, false, true, OnboardingTooltipStep::second,
                  "cloudCell"},
        StartCase{"NoLocker", false, false, true, false, true, OnboardingTooltipStep::third,
                  "firstItem"},
        StartCase{"NoLockerEmptyStateShown", false, false, true, true, true,
                  OnboardingTooltipStep::third, "emptyStack"},
        StartCase{"NoLockerNoItemView", false, false, true, false, false, std::nullopt, ""},
        StartCase{"NoLockerNoCenterScene", false, false, false, false, true, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnboardingFlow, EveryTextHasItsString) {
    QStringList keys{QStringLiteral("onboarding_intro_title"),
                     QStringLiteral("onboarding_intro_subtitle"),
                     QStringLiteral("onboarding_intro_start_button_title"),
                     QStringLiteral("onboarding_intro_skip_button_title")};
    for (const auto step : {OnboardingTooltipStep::first, OnboardingTooltipStep::second,
                            OnboardingTooltipStep::third, OnboardingTooltipStep::fourth}) {
        const OnboardingTooltipContent content = OnboardingTooltipSteps::content(step);
        keys << content.titleKey << content.subtitleKey << content.primaryButtonKey;
        if (content.secondaryButtonKey) {
            keys << *content.secondaryButtonKey;
        }
        EXPECT_EQ(content.secondaryButtonKey.has_value(), step != OnboardingTooltipStep::fourth);
    }
    EXPECT_EQ(keys.size(), 19);
    for (const QString& key : keys) {
        EXPECT_NE(uikit::localizedString(key), key) << key.toStdString();
    }
    EXPECT_EQ(OnboardingTooltipSteps::content(OnboardingTooltipStep::first).primaryButtonKey,
              QStringLiteral("onboarding_tooltips_first_primary_button_title"));
    EXPECT_EQ(OnboardingTooltipSteps::content(OnboardingTooltipStep::third).primaryButtonKey,
              QStringLiteral("onboarding_tooltips_third_done_button_title"));
}

TEST(OnboardingFlow, WithoutAnchorsOnlyTheEndIsLeft) {
    EXPECT_FALSE(OnboardingTooltipSteps::resolve(OnboardingTooltipStep::first, nullptr));
}

TEST(OnboardingFlow, NoLocalLockerStartsAtTheCloudTooltipOnScreen) {
    TourHarness h;
    delete h.pane->localCell;
    h.makeFlow().start(false);
    ASSERT_TRUE(h.shownTooltip());
    EXPECT_EQ(h.shownTooltip()->anchor(), h.pane->cloudCell);
    EXPECT_EQ(h.shownTooltip()->content()->titleLabel()->text(),
              text("onboarding_tooltips_second_title"));
    EXPECT_EQ(h.shownTooltip()->content()->primaryButton()->text(),
              text("onboarding_tooltips_second_done_button_title"));
}

TEST(OnboardingFlow, NoCenterSceneEndsTheFlowAfterTheLockers) {
    TourHarness h;
    h.pane->hasCenterScene = false;
    h.makeFlow().start(false);
    ASSERT_TRUE(h.shownTooltip());
    EXPECT_EQ(h.shownTooltip()->anchor(), h.pane->localCell);
    h.clickPrimary();
    ASSERT_TRUE(h.shownTooltip());
    EXPECT_EQ(h.shownTooltip()->anchor(), h.pane->cloudCell);
    h.clickPrimary();
    EXPECT_FALSE(h.shownTooltip());
    EXPECT_FALSE(h.flow->isPopoverShown());
    EXPECT_TRUE(h.events.empty());
}

TEST(OnboardingFlow, WithoutASplitViewTheIntroDoesNothing) {
    TourHarness h;
    h.unlock();
    h.makeFlow(nullptr).start(true);
    drainMainQueue();
    EXPECT_FALSE(h.flow->isIntroShown());
    EXPECT_FALSE(h.shownIntro());
    EXPECT_EQ(h.validator->waitingRequests(), 0u);
    EXPECT_TRUE(h.settings->get(defaultsKeys::showOnboarding));
}

TEST(OnboardingFlow, TheIntroRequestedWhileLockedAppearsOnlyAfterTheNextUnlock) {
    TourHarness h;
    h.makeFlow().start(true);
    drainMainQueue();
    EXPECT_FALSE(h.shownIntro());
    EXPECT_EQ(h.validator->waitingRequests(), 1u);
    // Asked twice while locked, it still shows one sheet.
    h.flow->start(true);
    drainMainQueue();
    h.unlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.shownIntro() != nullptr; }));
    drainMainQueue();
    EXPECT_EQ(h.pane->findChildren<OnboardingIntroViewController*>().size(), 1);
    EXPECT_TRUE(h.flow->isIntroShown());
    EXPECT_FALSE(h.shownTooltip());
}

TEST(OnboardingFlow, WhileUnlockedTheIntroIsASheetAtOnce) {
    TourHarness h;
    h.unlock();
    h.makeFlow().start(true);
    OnboardingIntroViewController* intro = h.shownIntro();
    ASSERT_TRUE(intro);
    EXPECT_TRUE(intro->windowFlags().testFlag(Qt::Sheet));
    EXPECT_EQ(intro->windowModality(), Qt::WindowModal);
    EXPECT_EQ(intro->titleLabel()->text(), text("onboarding_intro_title"));
    EXPECT_EQ(intro->startButton()->text(), text("onboarding_intro_start_button_title"));
    EXPECT_EQ(*intro->startButton()->dto(), uikit::LockerButtonDTO::primaryLarge());
    EXPECT_EQ(*intro->skipButton()->dto(), uikit::LockerButtonDTO::textLink());
    // Escape leaves the choice open.
    QTest::keyClick(intro, Qt::Key_Escape);
    EXPECT_TRUE(intro->isVisible());
}

TEST(OnboardingFlow, SkipAtTheIntroSetsTheFlagFalseAndTracksIntroScreenWithNoTooltip) {
    TourHarness h;
    h.unlock();
    h.makeFlow().start(true);
    ASSERT_TRUE(h.shownIntro());
    QPointer<OnboardingIntroViewController> intro = h.shownIntro();
    intro->skipButton()->click();
    EXPECT_FALSE(h.settings->get(defaultsKeys::showOnboarding));
    EXPECT_EQ(h.trackedActions(),
              QStringList{QStringLiteral("userOnboarding/skipOnboardingScreenAction/introScreen")});
    EXPECT_FALSE(h.flow->isIntroShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return intro.isNull(); }));
    EXPECT_FALSE(h.shownTooltip());
}

TEST(OnboardingFlow, StartAtTheIntroSetsTheFlagFalseAndShowsTheFirstTooltip) {
    TourHarness h;
    h.unlock();
    h.makeFlow().start(true);
    ASSERT_TRUE(h.shownIntro());
    QPointer<OnboardingIntroViewController> intro = h.shownIntro();
    intro->startButton()->click();
    EXPECT_FALSE(h.settings->get(defaultsKeys::showOnboarding));
    EXPECT_TRUE(h.events.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return intro.isNull(); }));
    ASSERT_TRUE(h.shownTooltip());
    EXPECT_EQ(h.shownTooltip()->anchor(), h.pane->localCell);
}

TEST(OnboardingFlow, ReturnStartsTheTourEvenWithTheFocusOnSkip) {
    TourHarness h;
    h.unlock();
    h.makeFlow().start(true);
    OnboardingIntroViewController* intro = h.shownIntro();
    ASSERT_TRUE(intro);
    intro->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(intro));
    intro->skipButton()->setFocus();
    QTest::keyClick(intro->skipButton(), Qt::Key_Return);
    EXPECT_TRUE(h.events.empty());
    EXPECT_FALSE(h.settings->get(defaultsKeys::showOnboarding));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.shownTooltip() != nullptr; }));
}

// The tour's split view in a main window whose Help menu starts it.
class TourScreens final : public ScreenFactory {
public:
    QWidget* makeSplitView() override { return new FakeSplitView; }
};

TEST(OnboardingFlow, TheQuickTourItemStartsWithoutTheIntro) {
    TourHarness h;
    h.unlock();
    auto account = std::make_shared<cofferix::testing::FakeAccountState>();
    auto inactivity = std::make_shared<cofferix::testing::FakeInactivityService>();
    auto lockers = std::make_shared<cofferix::testing::FakeLockers>();
    MainViewModel viewModel{{account, inactivity, lockers}};
    TourScreens factory;
    auto windows = std::make_shared<MainWindowAccessProvider>();
    auto window = std::make_unique<MainWindow>(
        viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), factory);
    window->didCompleteUnlock();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(window->showsSplitView());
    auto* pane = static_cast<FakeSplitView*>(window->splitView());

    HelpMenu help(HelpMenu::Collaborators{
        [] { return true; },
        [] { return true; },
        [] { return false; },
        [&h](QWidget* splitPane) {
            return std::make_unique<OnboardingIntroFlow>(
                splitPane,
                OnboardingIntroFlow::Collaborators{h.settings, h.validator, h.screens, {}});
        },
        {},
        windows,
        h.settings,
        std::make_shared<desktop::FileManager>(QDBusConnection::sessionBus()),
        [] { return std::optional<std::filesystem::path>(); },
        {},
        {},
        {}});
    help.quickTourItemAction();
    EXPECT_TRUE(window->findChildren<OnboardingIntroViewController*>().isEmpty());
    const auto tooltips = window->findChildren<OnboardingTooltipPopover*>();
    ASSERT_EQ(tooltips.size(), 1);
    EXPECT_TRUE(tooltips.front()->isVisible());
    EXPECT_EQ(tooltips.front()->anchor(), pane->localCell);
    EXPECT_TRUE(h.settings->get(defaultsKeys::showOnboarding));
}

}  // namespace
