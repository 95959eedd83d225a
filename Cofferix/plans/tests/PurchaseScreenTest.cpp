/*
 * Drives the purchase window through its real widgets and checks what reaches the user, the log
 * and the recorded collaborators. Cases present the window, click a button, and then answer the
 * pending subscription fetch by hand, so the state before and after the answer can be told apart.
 * An answer without a failure closes the window whatever the plan is, while a failed one leaves it
 * open. The upgrade button fetches nothing itself: the fetch comes with the next activation,
 * reported by the case or caused by real window focus.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>

#include "PlansTestSupport.h"
#include "api/testing/RecordingDoubles.h"
#include "plans/PurchaseScreenCell.h"
#include "plans/PurchaseScreenDataSource.h"
#include "plans/PurchaseScreenViewController.h"
#include "plans/PurchaseWindowController.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/TableView.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;
using namespace planstest;

namespace {

// The one window over recording collaborators, its log in a folder of its own.
struct WindowHarness {
    WindowHarness() {
        // The logger has to be in place before the next line, which hands the collaborators to the
        // controller.
        r.collaborators.logger = &log.logger();
        controller = std::make_unique<PurchaseWindowController>(r.collaborators);
    }
    PurchaseScreenViewController& screen() { return *controller->purchaseScreenViewController(); }
    QWidget& window() { return *controller->purchaseWindow(); }
    // Counts by action, because the results of subscription checks land in the same event list.
    std::size_t screenEvents() const {
        return std::size_t(std::count_if(r.events.begin(), r.events.end(), [](const auto& e) {
            return e.action == EventAction::upgradeToFullVersionScreen;
        }));
    }

    RecordingCollaborators r;
    apitest::LogCapture log;
    // Declared last, so it is destroyed first, while the recorder and the log it uses still exist.
    std::unique_ptr<PurchaseWindowController> controller;
};

// The label's text holds markup, so the plain text is escaped before the search: "A & B" is looked
// for as "A &amp; B". isVisibleTo() asks whether the label would show along with its window,
// whether or not the window is on screen.
bool showsText(const uikit::LockerLabel* label, const QString& text) {
    return label->isVisibleTo(label->window()) && label->text().contains(text.toHtmlEscaped());
}

TEST(PurchaseScreen, ThreeBenefitRowsInOrder) {
    WindowHarness h;
    h.controller->presentPurchaseWindow();
    PurchaseScreenDataSource* source = h.screen().dataSource();
    ASSERT_NE(source, nullptr);
    // Checks the model's contract on construction and again on the model's signals; in this mode a
    // violation is logged as a warning rather than ending the program.
    QAbstractItemModelTester tester(source,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(source->rowCount(), 3);
    EXPECT_EQ(h.screen().tableView()->model(), source);
    const char* const images[] = {"purchaseEncrypt", "purchaseSafeguard", "purchaseShare"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The string keys count from 1 while rows count from 0, so row 0 reads the key ending in
        // 1.
        const QString n = QString::number(row + 1);
        const QString title =
            uikit::localizedString(QStringLiteral("purchase_full_mode_benefits_bold_label") + n);
        const QString subtitle =
            uikit::localizedString(QStringLiteral("purchase_full_mode_benefits_subLabel") + n);
        // Were the lookup to give back the key itself, the comparisons below would match key
        // against key and prove nothing about the text.
        EXPECT_NE(title, QStringLiteral("purchase_full_mode_benefits_bold_label") + n);
        EXPECT_EQ(source->cellDTOs()[std::size_t(row)].title, title);
        EXPECT_EQ(source->data(source->index(row, 0), Qt::AccessibleTextRole).toString(), title);
        auto* cell = qobject_cast<PurchaseScreenCell*>(
            h.screen().tableView()->indexWidget(source->index(row, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(showsText(cell->titleLabel(), title));
        EXPECT_TRUE(showsText(cell->subtitleLabel(), subtitle));
        EXPECT_EQ(cell->titleLabel()->textColor(),
                  uikit::LockerLabelDTO::regular14White85().fontColor);
        EXPECT_EQ(cell->subtitleLabel()->textColor(),
                  uikit::LockerLabelDTO::regular12White60().fontColor);
        EXPECT_TRUE(cell->titleLabel()->alignment() & Qt::AlignLeft);
        EXPECT_FALSE(cell->icon()->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_FALSE(source->cellDTOs()[std::size_t(row)].icon.isNull()) << images[row];
        EXPECT_EQ(cell->icon()->size(), QSize(32, 32));
        // Every row is in view.
        EXPECT_TRUE(h.screen().tableView()->viewport()->rect().contains(
            h.screen().tableView()->visualRect(source->index(row, 0))));
    }
    // Just below the range, the first row past the end, and one far outside: each must give null.
    for (const int outside : {-1, 3, 100}) {
        EXPECT_EQ(source->viewForRow(outside), nullptr) << outside;
    }
    // This cell is made outside the table, so the case takes ownership and deletes it.
    std::unique_ptr<PurchaseScreenCell> made(source->viewForRow(2));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->titleLabel()->text().contains(source->cellDTOs()[2].title.toHtmlEscaped()));
}

TEST(PurchaseScreen, TitleAndButtonsInTheirStyles) {
    WindowHarness h;
    h.controller->presentPurchaseWindow();
    PurchaseScreenViewController& s = h.screen();
    EXPECT_EQ(s.titleLabel()->text(), uikit::localizedString(QStringLiteral("purchase_title")));
    EXPECT_EQ(s.upgradeButton()->text(), uikit::localizedString(QStringLiteral("upgrade_button")));
    EXPECT_EQ(s.alreadyPurchased()->text(),
              uikit::localizedString(QStringLiteral("already_purchased_button")));
    // Both styles are dereferenced next, so a button without one has to end the case here.
    ASSERT_TRUE(s.upgradeButton()->dto() && s.alreadyPurchased()->dto());
    const uikit::LockerButtonDTO& upgrade = *s.upgradeButton()->dto();
    const uikit::LockerButtonDTO& already = *s.alreadyPurchased()->dto();
    EXPECT_EQ(upgrade, purchaseUpgradeButtonStyle());
    EXPECT_EQ(already, purchaseAlreadyPurchasedButtonStyle());
    EXPECT_EQ(upgrade.gradientColors,
              (uikit::ColorList{QColor(127, 122, 238), QColor(104, 100, 197)}));
    EXPECT_EQ(upgrade.cornerRadius, 6);
    EXPECT_EQ(upgrade.horizontalInset, 18);
    EXPECT_TRUE(upgrade.shouldUseShadows && upgrade.handlesReturnKey);
    EXPECT_EQ(already.fontColor, QColor(153, 149, 241));
    EXPECT_EQ(already.cornerRadius, 3.5);
    EXPECT_TRUE(already.gradientColors.empty() && already.highLightedGradientColors.empty());
    EXPECT_FALSE(already.shouldUseShadows || already.handlesReturnKey || already.backgroundColor);

    // The background is read from rendered pixels, two in from the left and from the top or bottom
    // edge: in a picture 400 high, height - 3 is 397 and the last row is 399. The top colour must
    // match exactly, while the red near the bottom may be 49 to 53, since the gradient is still
    // changing there.
    const QImage shot = s.grab().toImage();
    const QPoint topLeft(2, 2);
    const QPoint bottomLeft(2, shot.height() - 3);
    EXPECT_EQ(shot.pixelColor(topLeft), QColor(30, 32, 36));
    EXPECT_NEAR(shot.pixelColor(bottomLeft).red(), 51, 2);
}

TEST(PurchaseScreen, EveryAppearanceReportsAndLogsAndShowsTheSameScreen) {
    WindowHarness h;
    // Kept from before the first showing, to prove later that reopening reuses this very screen.
    PurchaseScreenViewController* screen = h.controller->purchaseScreenViewController();
    h.controller->presentPurchaseWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.window()));
    EXPECT_EQ(h.screenEvents(), 1u);
    EXPECT_TRUE(h.r.events.front().label.isEmpty());
    EXPECT_EQ(h.r.events.front().category, EventCategory::userOnboarding);
    EXPECT_EQ(h.log.count("Purschase screen appeared"), 1u);

    // Closing must only hide the window: the controller goes on using it and its screen below.
    ASSERT_TRUE(h.window().close());
    EXPECT_FALSE(h.window().isVisible());
    h.controller->presentPurchaseWindow();
    EXPECT_TRUE(h.window().isVisible());
    EXPECT_EQ(h.controller->purchaseScreenViewController(), screen);
    // A second screen added on reopening would go unnoticed by the pointer comparison above, so
    // the children are counted too.
    EXPECT_EQ(h.window().findChildren<PurchaseScreenViewController*>().size(), 1);
    EXPECT_EQ(h.screenEvents(), 2u);
    EXPECT_EQ(h.log.count("Purschase screen appeared"), 2u);
    // Presenting a window already shown is no new appearance.
    h.controller->presentPurchaseWindow();
    EXPECT_EQ(h.screenEvents(), 2u);
}

TEST(PurchaseScreen, AlreadyPurchasedWhileFreemiumStillClosesTheWindow) {
    WindowHarness h;
    h.controller->presentPurchaseWindow();
    h.screen().alreadyPurchased()->click();
    EXPECT_EQ(h.log.count("Already purchase button pressed"), 1u);
    ASSERT_EQ(h.r.breadcrumbs.size(), 1u);
    EXPECT_EQ(h.r.breadcrumbs.front(),
              std::make_pair(uikit::localizedString(QStringLiteral("already_purchased_button")),
                             QStringLiteral("Purschase")));
    // The click only starts the check; the window has to wait for the answer.
    EXPECT_TRUE(h.window().isVisible());
    ASSERT_EQ(h.r.service->completions.size(), 1u);
    // The fetch succeeds but the plan is still freemium. That counts as a completed check, so the
    // window closes and the alert tells the user about the missing subscription.
    h.r.service->answer();
    EXPECT_FALSE(h.window().isVisible());
    ASSERT_EQ(h.r.dialogs->alerts.size(), 1u);
    EXPECT_EQ(h.r.dialogs->alerts.front().content.title,
              uikit::localizedString(QStringLiteral("user_not_subscribed_alert_text")));
    // The last event is read because the first one belongs to the screen's appearance.
    EXPECT_EQ(h.r.events.back().label, QStringLiteral("Payment is not received yet"));
}

TEST(PurchaseScreen, UpgradeOpensThePageAndAFailedCheckKeepsTheWindow) {
    WindowHarness h;
    h.controller->presentPurchaseWindow();
    h.screen().upgradeButton()->click();
    EXPECT_EQ(h.log.count("Upgrade button pressed"), 1u);
    ASSERT_EQ(h.r.breadcrumbs.size(), 1u);
    EXPECT_EQ(h.r.breadcrumbs.front().first,
              uikit::localizedString(QStringLiteral("upgrade_button")));
    ASSERT_EQ(h.r.opened.size(), 1u);
    EXPECT_EQ(h.r.opened.front().path(), QStringLiteral("/upgrade/"));
    // Opening the page must not fetch yet, as nothing can have been bought at that moment.
    EXPECT_TRUE(h.r.service->completions.empty());
    h.r.activation.notifyDidBecomeActive();
    ASSERT_EQ(h.r.service->completions.size(), 1u);
    // Here the fetch itself fails, so the plan is unknown: the alert appears, but the window stays
    // for another try.
    h.r.service->answer(CommonError::offline());
    EXPECT_TRUE(h.window().isVisible());
    EXPECT_EQ(h.r.dialogs->alerts.size(), 1u);
}

TEST(PurchaseScreen, TheWindowsActivationCountsAsTheApplications) {
    WindowHarness h;
    h.controller->presentPurchaseWindow();
    // The first activation has to be over before the click. Arriving later, it would pass for the
    // return from the browser and start the fetch too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.window()));
    h.screen().upgradeButton()->click();
    // The browser takes the focus; coming back activates the purchase window.
    QWidget browser;
    browser.show();
    browser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    EXPECT_TRUE(h.r.service->completions.empty());
    h.window().activateWindow();
    // Focus changes arrive through the event loop, so the fetch is waited for; the count after it
    // shows that one return gives one fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.r.service->completions.empty(); }));
    EXPECT_EQ(h.r.service->completions.size(), 1u);
}

TEST(PurchaseScreen, MadeWithoutArgumentsOverTheApplicationsServices) {
    PurchaseWindowController controller;
    controller.presentPurchaseWindow();
    EXPECT_TRUE(controller.purchaseWindow()->isVisible());
    EXPECT_EQ(controller.purchaseScreenViewController()->dataSource()->rowCount(), 3);
    const PurchaseWindowPresenting& presenting = controller;
    // Casting back from the interface must lead to the same object, so callers may hold the
    // controller through either type.
    EXPECT_EQ(dynamic_cast<const PurchaseWindowController*>(&presenting), &controller);
    // No upgrade page was opened, so becoming active must not set off a fetch.
    EXPECT_FALSE(
        controller.purchaseScreenViewController()->subscriptionInfoUpdater().waitsForActivation());
}

}  // namespace
