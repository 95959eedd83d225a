/*
 * Drives the business screens and the admin panel as a user would: widgets are found by object
 * name, clicked or sent hover events, and the effects are read from a recording delegate and a
 * list of opened addresses. The fixture swaps the process-wide configuration and URL opener for
 * test values and puts them back afterwards, so no browser is started. Delegates are also
 * destroyed halfway through some cases, to show that the screens do not depend on them staying
 * alive.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <memory>

#include "foundation/DeploymentConfig.h"
#include "organizations/screens/AdminPanelView.h"
#include "organizations/screens/BusinessScreens.h"
#include "organizations/screens/OrganizationImages.h"
#include "organizations/screens/WebPages.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/screens/CallToActionViewController.h"

namespace {

using namespace cofferix;

// Counts the log-outs and clicks it is asked for.
class RecordingBusinessDelegate final : public QObject,
                                        public B2BAlertScreenViewModelDelegate,
                                        public OrganizationOwnerSignupViewModelDelegate,
                                        public AdminPanelViewDelegate {
public:
    void logOut() override { ++logOuts; }
    void didClickAdminPanel() override { ++clicks; }
    int logOuts = 0;
    int clicks = 0;
};

// Both the deployment configuration and the URL opener are shared by the whole process, so they
// are saved in SetUp and restored in TearDown; otherwise later tests would see the test host.
class BusinessScreens : public ::testing::Test {
public:
    void SetUp() override {
        m_saved = DeploymentConfig::current();
        // A copy of the current configuration, so that only the website address differs.
        auto config = m_saved;
        config.websiteBaseURL = QStringLiteral("https://console.example.test");
        DeploymentConfig::setCurrent(config);
        m_savedOpener = organizationUrlOpener();
        // The accessor gives a reference, so this assignment replaces the opener for everyone. The
        // closure captures the fixture and must be taken out again before the fixture is
        // destroyed.
        organizationUrlOpener() = [this](const QUrl& url) { opened.push_back(url.toString()); };
    }
    void TearDown() override {
        organizationUrlOpener() = m_savedOpener;
        DeploymentConfig::setCurrent(m_saved);
    }

    // Records a failure and returns null when no child has that name and type. ASSERT_TRUE cannot
    // be used here because it returns without a value, so a caller that wants to stop must assert
    // on the pointer itself.
    template <class T>
    static T* find(QWidget& root, const char* name) {
        auto* found = root.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // The addresses in the order they were opened, in place of a browser.
    std::vector<QString> opened;

private:
    DeploymentConfig m_saved;
    UrlOpener m_savedOpener;
};

TEST_F(BusinessScreens, TheAlertShowsTheEmailOpensTheConsoleAndLogsOut) {
    User user;
    user.email = "member@example.test";
    auto model = std::make_shared<B2BAlertScreenViewModel>(user);
    RecordingBusinessDelegate delegate;
    model->delegate = &delegate;
    uikit::CallToActionViewController screen(model);

    auto* email = find<QLabel>(screen, "b2bAlertEmail");
    ASSERT_TRUE(email);
    EXPECT_EQ(email->text(), QStringLiteral("member@example.test"));
    // The email has to sit in the bottom stack and not merely somewhere on the screen.
    EXPECT_TRUE(screen.bottomStack()->isAncestorOf(email));
    EXPECT_EQ(find<QLabel>(screen, "b2bAlertTitle")->text(),
              QStringLiteral("Your account belongs to a business"));

    find<QAbstractButton>(screen, "b2bAlertConsoleButton")->click();
    // The console button opens the bare base address; the owner screen's button adds "/admin" to
    // the same base.
    EXPECT_EQ(opened, std::vector<QString>{"https://console.example.test"});
    find<QAbstractButton>(screen, "b2bAlertLogOutButton")->click();
    EXPECT_EQ(delegate.logOuts, 1);
}

TEST_F(BusinessScreens, TheOwnerScreenLogsOutAndOpensTheAdminPage) {
    auto model = std::make_shared<OrganizationOwnerSignupViewModel>();
    // Held by a unique_ptr so that the case can destroy it while the screen is still in use.
    auto delegate = std::make_unique<RecordingBusinessDelegate>();
    model->delegate = delegate.get();
    uikit::CallToActionViewController screen(model);
    // This model has no bottom part, unlike the alert.
    EXPECT_FALSE(screen.bottomStack());

    auto* logOut = find<QAbstractButton>(screen, "ownerScreenLogOutButton");
    auto* proceed = find<QAbstractButton>(screen, "ownerScreenContinueButton");
    ASSERT_TRUE(logOut && proceed);
    EXPECT_EQ(logOut->size(), QSize(138, 26));
    // Fixes the order of the two buttons: log-out on the left, continue on the right.
    EXPECT_LT(logOut->x(), proceed->x());
    logOut->click();
    EXPECT_EQ(delegate->logOuts, 1);
    proceed->click();
    EXPECT_EQ(opened, std::vector<QString>{"https://console.example.test/admin"});

    // Gone delegate: nothing to tell, nothing breaks.
    delegate.reset();
    // No value can be checked after the delegate has gone; the case passes if the click simply
    // returns.
    logOut->click();
}

// The refused texts cover different gaps: empty text, no scheme, a path alone, a scheme without a
// host, and a mail address, which has a scheme but no host. The valid address at the end shows
// that the opener was in place all along.
TEST_F(BusinessScreens, OnlyAnAbsoluteAddressWithAHostOpens) {
    for (const char* text : {"", "not a url", "/admin", "https://", "mailto:someone"}) {
        openOrganizationPage(QString::fromLatin1(text));
    }
    EXPECT_TRUE(opened.empty());
    openOrganizationPage(QStringLiteral("https://console.example.test/admin"));
    EXPECT_EQ(opened.size(), 1u);
}

TEST(OrganizationImages, EveryNamedImageDrawsAndAnUnknownOneIsNull) {
    for (const char* name : {"org_invite_logo", "b2bUserAlert", "admin_white", "admin_gray",
                             "arrow_white", "arrow_gray"}) {
        const QPixmap image = organizationImage(QString::fromLatin1(name), QSize(18, 18), 2);
        // The size is given in logical pixels and multiplied by the scale: 18 x 18 at 2 gives a
        // pixmap of 36 x 36.
        EXPECT_EQ(image.size(), QSize(36, 36)) << name;
    }
    EXPECT_TRUE(organizationImage(QStringLiteral("no_such_image"), QSize(18, 18), 1).isNull());
}

TEST_F(BusinessScreens, TheAdminPanelFollowsTheHoverAndClicksOnlyWhileItsDelegateLives) {
    AdminPanelView panel;
    panel.resize(220, 32);
    auto delegate = std::make_unique<RecordingBusinessDelegate>();
    panel.adminPanelViewDelegate = delegate.get();

    // The rows are run in order on one panel and build on each other. QEvent::None stands for the
    // untouched panel, and the row for Leave repeats its values, so a hover must leave no trace.
    const struct {
        QEvent::Type event;
        const char* adminImage;
        const char* arrowImage;
        QColor background;
        QColor text;
    } steps[] = {
        {QEvent::None, "admin_gray", "arrow_gray", QColor(0x23, 0x26, 0x2A), Qt::white},
        {QEvent::Enter, "admin_white", "arrow_white", QColor(0x2E, 0x31, 0x35),
         QColor(0x99, 0x95, 0xF1)},
        {QEvent::Leave, "admin_gray", "arrow_gray", QColor(0x23, 0x26, 0x2A), Qt::white},
    };
    for (const auto& step : steps) {
        if (step.event != QEvent::None) {
            QEvent event(step.event);
            // sendEvent delivers the event before it returns, so the new look can be checked at
            // once.
            QApplication::sendEvent(&panel, &event);
        }
        EXPECT_EQ(panel.adminImageName(), step.adminImage);
        EXPECT_EQ(panel.arrowImageName(), step.arrowImage);
        EXPECT_EQ(panel.backgroundColor(), step.background);
        // Compared through rgb() because QColor's own equality also takes the colour's
        // specification into account.
        EXPECT_EQ(panel.adminLabel()->textColor().rgb(), step.text.rgb());
        EXPECT_EQ(panel.adminLabel()->text(), QStringLiteral("Admin console"));
    }

    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(delegate->clicks, 1);
    delegate.reset();
    // As with the owner screen, the second click only has to return; the counter went away with
    // the delegate.
    QTest::mouseClick(&panel, Qt::LeftButton);
}

}  // namespace
