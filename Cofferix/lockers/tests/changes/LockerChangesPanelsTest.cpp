/*
 * Drives the deletion panel and the rename dialog with simulated typing and clicks, and checks the
 * rename rules against a table of names. The lockers are plain local folders in a temporary
 * directory and are not mounted. The deletion panels get a view model without collaborators, since
 * the tests stop at the enabled button or the closed panel. The rename dialog gets two closures
 * that record its requests and alerts, so a test can tell a name refused by the dialog from one
 * refused by its handler.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/changes/RenameLockerHandlerParams.h"
#include "lockers/runtime/Locker.h"
#include "lockers/screens/LockerDeletionViewController.h"
#include "lockers/screens/LockerRenamePanel.h"
#include "lockers/testing/Uuids.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/LockerTextField.h"

namespace lockerstest {
namespace {

using cofferix::LockerType;

class LockerChangesPanels : public testing::Test {
protected:
    // The strings have to be loaded before a panel is built, as its title is checked for the
    // locker's name.
    void SetUp() override {
        ASSERT_TRUE(uikit::StringTable::main().addFromFile(QStringLiteral(CX_APP_STRINGS)));
    }
    // `name` includes the .locker suffix. The folder is created before the locker object that
    // refers to it.
    std::shared_ptr<cofferix::Locker> lockerNamed(const QString& name) {
        const QUrl folder = QUrl::fromLocalFile(m_scratch.path() + u'/' + name);
        EXPECT_TRUE(QDir().mkpath(folder.toLocalFile()));
        return cofferix::Locker::create(folder, kUuidA, LockerType::local,
                                        cofferix::LockerCollaborators{});
    }
    // Each test gets a new fixture and so a directory of its own, which lets several tests use
    // "Taxes.locker" without clashing.
    QTemporaryDir m_scratch;
};

TEST_F(LockerChangesPanels, DeleteFollowsTheTypedNameAndASharedLockerIsWarnedOf) {
    for (const bool shared : {false, true}) {
        const auto model = std::make_shared<cofferix::LockerDeletionViewModel>(
            cofferix::LockerDeletionViewModel::Collaborators{}, lockerNamed("Taxes.locker"),
            shared);
        cofferix::LockerDeletionViewController panel(model, {});
        panel.show();
        EXPECT_EQ(panel.width(), 260);
        EXPECT_FALSE(panel.deleteButton->isEnabled());
        // isVisible() is true only for a child of a shown window, so show() has to come first.
        EXPECT_EQ(panel.shareInformationLabel->isVisible(), shared);
        EXPECT_TRUE(panel.titleLabel->text().contains(QStringLiteral("Taxes")));
        // Two characters are one short of the three needed. The "X" typed next is appended and
        // gives "taX", which matches "Tax" regardless of case.
        QTest::keyClicks(panel.lockerNameTextField, QStringLiteral("ta"));
        EXPECT_FALSE(panel.deleteButton->isEnabled());
        QTest::keyClicks(panel.lockerNameTextField, QStringLiteral("X"));
        EXPECT_TRUE(panel.deleteButton->isEnabled());
    }
}

TEST_F(LockerChangesPanels, EscapeClosesTheDeletionPanel) {
    const auto model = std::make_shared<cofferix::LockerDeletionViewModel>(
        cofferix::LockerDeletionViewModel::Collaborators{}, lockerNamed("Ab.locker"), false);
    cofferix::LockerDeletionViewController panel(model, {});
    panel.show();
    // A spy records only what is emitted after its construction, so it is set up before the key
    // press.
    QSignalSpy closed(&panel, &QDialog::rejected);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
}

// `label` becomes part of the test's name, where characters such as a slash are not allowed.
// `name` is UTF-8 without the suffix. Both are bare pointers, so the strings behind them have to
// outlive the tests.
struct NameCase {
    const char* label;
    const char* name;
    bool accepted;
};

class LockerRenameNames : public LockerChangesPanels,
                          public testing::WithParamInterface<NameCase> {};

TEST_P(LockerRenameNames, OnlyAFreeWellFormedNameIsAccepted) {
    const auto locker = lockerNamed("Taxes.locker");
    // Lies next to the locker in every case, but only the "Taken" case runs into it.
    ASSERT_TRUE(QDir().mkpath(m_scratch.path() + QStringLiteral("/Taken.locker")));
    const auto check =
        cofferix::checkLockerRename(locker->containerURL(), QString::fromUtf8(GetParam().name));
    // A check without an alert means the name is accepted; only then is the new URL looked at.
    EXPECT_EQ(!check.alert, GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(check.newURL.fileName(), QString::fromUtf8(GetParam().name) + ".locker");
    }
}

// The suffix .locker takes 7 of the 255 bytes a file name may have, leaving 248 for the name.
const std::string kLongest(255 - 7, 'a');
// 247 letters and one two-byte character: 248 characters as before, but 249 bytes, or 256 with the
// suffix. It fails only if the limit is counted in bytes.
const std::string kTooLong = std::string(255 - 7 - 1, 'a') + "\xc3\xa9";

INSTANTIATE_TEST_SUITE_P(
    Table, LockerRenameNames,
    testing::Values(NameCase{"Plain", "Taxes 2024", true},
                    NameCase{"Longest", kLongest.c_str(), true},
                    NameCase{"TooLongInBytes", kTooLong.c_str(), false},
                    NameCase{"Slash", "a/b", false}, NameCase{"Colon", "a:b", false},
                    NameCase{"Asterisk", "a*b", false}, NameCase{"Bar", "a|b", false},
                    NameCase{"Quote", "a\"b", false}, NameCase{"LeadingSpace", " a", false},
                    NameCase{"TrailingDot", "a.", false}, NameCase{"LeadingDot", ".a", false},
                    NameCase{"Taken", "Taken", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LockerChangesPanels, TheRenameDialogRefusesABadNameAndHandsOnAGoodOne) {
    const auto locker = lockerNamed("Taxes.locker");
    std::vector<QString> alerts;
    std::vector<cofferix::RenameLockerHandlerParams> requests;
    // The handler answers at once with an error, so the whole exchange is over when click()
    // returns.
    cofferix::LockerRenamePanel panel(
        locker, {[&](const cofferix::RenameLockerHandlerParams& params,
                     std::function<void(const std::optional<QString>&)> done) {
                     requests.push_back(params);
                     done(QStringLiteral("refused by the core"));
                 },
                 [&](const uikit::AlertInformationDataProviding& alert) {
                     alerts.push_back(alert.title);
                 }});
    panel.show();
    EXPECT_EQ(panel.nameTextField->text(), QStringLiteral("Taxes"));
    // The question mark is caught by the dialog itself: one alert, no request, and the panel stays
    // open for another try.
    panel.nameTextField->setText(QStringLiteral("Tax?es"));
    panel.renameButton->click();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(panel.isVisible());
    panel.nameTextField->setText(QStringLiteral("Taxes 2024"));
    panel.renameButton->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().newName, QStringLiteral("Taxes 2024"));
    EXPECT_EQ(requests.front().urls.newURL.fileName(), QStringLiteral("Taxes 2024.locker"));
    EXPECT_EQ(requests.front().request().lockerUuid, kUuidA);
    // The second alert carries the handler's error. The panel is closed all the same, unlike after
    // a bad name.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts.back(), QStringLiteral("refused by the core"));
    EXPECT_FALSE(panel.isVisible());
}

}  // namespace
}  // namespace lockerstest
