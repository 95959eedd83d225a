// The create-locker panel offscreen over a recorded list and the recording dialog presenter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "lockers/screens/CreateLockerPanelViewController.h"
#include "lockers/tests/creation/CreationDoubles.h"
#include "shell/KitBridges.h"
#include "uikit/alerts/AlertContents.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"
#include "uikit/support/DrawingRules.h"
#include "uikit/text/ItemNames.h"
#include "uikit/textfields/LockerTextField.h"

namespace {

using namespace cofferix;
using creationtest::ScratchHome;

// Shows the real panel over a real window and acts on its widgets by object name. The mount
// callback records the folder and drops the success callback, so no creation here ever ends in a
// dismissal, and tests can look at the panel while it waits.
class CreateLockerPanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(home.path().isEmpty());
        // Cofferix is the default place for local lockers and Desktop is the one other place the
        // tests choose.
        home.make(QStringLiteral("Cofferix"));
        home.make(QStringLiteral("Desktop"));
        CreateLockerViewModel::Collaborators c;
        c.home = home.path();
        c.currentUserId = [] { return std::optional<std::int64_t>(42); };
        c.cloudDirectory = std::make_shared<CloudDirectoryProvider>(home.path());
        c.mountLockerAndMarkItAsPresented =
            [this](const QUrl& url, const std::optional<QString>&, LockerType, int,
                   CreateLockerViewModel::OnSuccess) { mounted.push_back(url); };
        c.hasForbiddenFileNameCharacters = &cofferix::hasForbiddenFileNameCharacters;
        c.startsOrEndsWithSpaceOrDot = &uikit::startsOrEndsWithSpaceOrDot;
        // Desktop is the one standard folder with a path. The empty answers for the others give
        // the location picker nothing more to offer.
        c.standardFolder = [this](QStandardPaths::StandardLocation location) {
            return location == QStandardPaths::DesktopLocation
                       ? home.path() + QStringLiteral("/Desktop")
                       : QString();
        };
        c.logger = &log.logger();
        window.resize(800, 600);
        // The panel is presented over this window, so the window is shown first.
        window.show();
        panel = presentCreateLockerPanel(&window, LockerCreationSource::createFromLeftSidebar,
                                         std::move(c), dialogs);
        // Clicks are sent to the panel's widgets, so wait until the panel is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }

    // Looks a widget up by object name and type together, so one of another class does not count.
    // A miss is reported with the name that was asked for.
    template <class T>
    T* child(const char* name) const {
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Sends a mouse press and release to the button's centre. The click's handlers have run when
    // this returns, so results that come at once can be checked directly afterwards.
    void click(const char* name) const {
        QTest::mouseClick(child<uikit::LockerButton>(name), Qt::LeftButton);
    }
    // Replaces the whole text, so a second call does not add to what the first one left.
    void type(const QString& text) const {
        child<uikit::LockerTextField>("fileNameTextField")->setText(text);
    }
    // Picks an entry as a user would. QComboBox emits activated for a user's choice but not for
    // setCurrentIndex, so the signal is sent by hand. The index goes first, so that a slot reading
    // the current entry finds the new one.
    void choose(const QString& title) const {
        auto* picker = child<QComboBox>("locationPicker");
        const int index = picker->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    // isHidden looks at the widget's own flag. isVisible would also be false whenever a parent is
    // not shown.
    bool locationShown() const { return !child<QWidget>("locationContainerView")->isHidden(); }

    ScratchHome home;
    apitest::LogCapture log;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    QMainWindow window;
    // Turns null by itself when the panel is deleted, which the cancel test waits for.
    QPointer<CreateLockerPanelViewController> panel;
    std::vector<QUrl> mounted;
};

TEST_F(CreateLockerPanel, OpensWithCloudAndTheLocationRowFollowsTheType) {
    EXPECT_EQ(panel->viewModel().selectedLockerType(), LockerType::cloud);
    // Either form of modality will do: the test asks that the panel block its window, not how it
    // does so.
    EXPECT_TRUE(panel->isModal() || panel->windowModality() == Qt::WindowModal);
    EXPECT_FALSE(locationShown());
    // The property holds the string's key, so the check does not depend on the language or on the
    // translated text.
    EXPECT_EQ(child<QWidget>("subtitleLabel")->property("localizedString").toString(),
              QStringLiteral("panel_create_new_cloud_locker_subtitle"));
    EXPECT_EQ(child<QWidget>("lockerImage")->property("imageName").toString(),
              QStringLiteral("preview_cloud"));

    click("localButton");
    EXPECT_TRUE(locationShown());
    EXPECT_EQ(child<QWidget>("subtitleLabel")->property("localizedString").toString(),
              QStringLiteral("panel_create_new_local_locker_subtitle"));
    EXPECT_EQ(child<QWidget>("lockerImage")->property("imageName").toString(),
              QStringLiteral("preview_local"));
    // The halves of one control: each rounded on its outer side only.
    const auto* cloudStyle = &*child<uikit::LockerButton>("cloudButton")->dto();
    const auto* localStyle = &*child<uikit::LockerButton>("localButton")->dto();
    // The cloud button is the left half, so its two corners on the smaller x side are rounded. The
    // local button gets the two on the larger x side.
    EXPECT_EQ(cloudStyle->maskedCorners, unsigned(uikit::MinXMinYCorner | uikit::MinXMaxYCorner));
    EXPECT_EQ(localStyle->maskedCorners, unsigned(uikit::MaxXMinYCorner | uikit::MaxXMaxYCorner));
    EXPECT_EQ(cloudStyle->cornerRadius, 5);

    click("cloudButton");
    EXPECT_FALSE(locationShown());
}

// Follows the plain local path: the chosen folder, the typed name and the extension together give
// Desktop/Holiday.locker.
TEST_F(CreateLockerPanel, DesktopThenCreateMakesTheLockerThere) {
    click("localButton");
    choose(QStringLiteral("Desktop"));
    type(QStringLiteral("Holiday"));
    click("confirmationButton");
    ASSERT_EQ(mounted.size(), 1u);
    EXPECT_EQ(mounted[0].toLocalFile(), home.path() + QStringLiteral("/Desktop/Holiday.locker"));
    // Create is off while the panel waits for the list, so the same locker cannot be asked for
    // twice.
    EXPECT_FALSE(child<QWidget>("confirmationButton")->isEnabled());
}

TEST_F(CreateLockerPanel, CancelledSaveDialogReturnsToTheDefaultFolder) {
    click("localButton");
    choose(QStringLiteral("Desktop"));
    type(QStringLiteral("Mine"));
    // This entry is not a folder; choosing it opens the save dialog. Its title is looked up the
    // same way the picker's text is made, so the search works in any language.
    choose(uikit::localizedString(QStringLiteral("panel_create_new_locker_create_other_location")));
    ASSERT_EQ(dialogs->panels.size(), 1u);
    EXPECT_EQ(dialogs->panels[0].kind, QStringLiteral("save"));
    // The dialog starts from the folder chosen before and the typed name, still without the
    // extension.
    EXPECT_EQ(dialogs->panels[0].request.directory, home.path() + QStringLiteral("/Desktop/Mine"));

    // An empty answer stands for a cancelled dialog.
    dialogs->panels[0].onChosen({});
    // The directory goes back to the default, not to the Desktop chosen earlier, and the picker
    // must show the same place.
    EXPECT_EQ(panel->viewModel().localLockerDirectoryUrl().toLocalFile(),
              home.path() + QStringLiteral("/Cofferix"));
    EXPECT_EQ(child<QComboBox>("locationPicker")->currentText(), QStringLiteral("Cofferix"));
    EXPECT_TRUE(mounted.empty());
}

// Tries two bad names in one panel, which also shows that the first refusal leaves the panel ready
// for another attempt.
TEST_F(CreateLockerPanel, ABadNameShowsItsAlertAndKeepsEverything) {
    type(QStringLiteral("a:b"));
    click("confirmationButton");
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].content.title, uikit::InvalidCharactersDTO().title);
    type(QStringLiteral(" lead"));
    click("confirmationButton");
    // The presenter keeps its alerts, so the second one is found at index 1 behind the first.
    ASSERT_EQ(dialogs->alerts.size(), 2u);
    EXPECT_EQ(dialogs->alerts[1].content.title, uikit::InvalidLeadingOrTrailingDTO().title);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(child<QWidget>("confirmationButton")->isEnabled());
    // The refused text stays in the field, leading space included, for the user to correct.
    EXPECT_EQ(child<uikit::LockerTextField>("fileNameTextField")->text(), QStringLiteral(" lead"));
    EXPECT_TRUE(mounted.empty());
}

// What each typed name comes to: its own alert and nothing made, or the locker's folder.
enum class NameAlert { none, invalidCharacters, leadingOrTrailing, tooLong };

// One row of the name table. The folder is given relative to the home folder and stays empty for
// names that are refused.
struct PanelName {
    const char* label;
    QString typed;
    NameAlert alert;
    QString folder;
};

// Google Test finds this by argument type and prints the label in messages, where it would
// otherwise dump the row's bytes.
void PrintTo(const PanelName& row, std::ostream* out) {
    *out << row.label;
}

// The title expected for each kind of refusal. There is no default branch, so a compiler that
// warns about unhandled enum values can point out a new kind. The test returns before it would ask
// with none.
QString titleOf(NameAlert alert) {
    switch (alert) {
        case NameAlert::invalidCharacters:
            return uikit::InvalidCharactersDTO().title;
        case NameAlert::leadingOrTrailing:
            return uikit::InvalidLeadingOrTrailingDTO().title;
        case NameAlert::tooLong:
            return uikit::localizedString(QStringLiteral("panel_create_new_locker_too_long_title"));
        case NameAlert::none:
            break;
    }
    return {};
}

class CreateLockerPanelNames : public CreateLockerPanel,
                               public ::testing::WithParamInterface<PanelName> {};

TEST_P(CreateLockerPanelNames, AreRefusedWithTheirOwnAlertOrMade) {
    const PanelName& row = GetParam();
    // Local is chosen because the expected folder is then simply the default folder and the name,
    // with no user or identifier in the path.
    click("localButton");
    type(row.typed);
    click("confirmationButton");
    if (row.alert == NameAlert::none) {
        EXPECT_TRUE(dialogs->alerts.empty());
        ASSERT_EQ(mounted.size(), 1u);
        EXPECT_EQ(mounted[0].toLocalFile(), home.path() + QLatin1Char('/') + row.folder);
        return;
    }
    // One alert exactly: a name with two things wrong must not raise two.
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].content.title, titleOf(row.alert));
    EXPECT_TRUE(mounted.empty());
    EXPECT_TRUE(child<QWidget>("confirmationButton")->isEnabled());
    EXPECT_EQ(child<uikit::LockerTextField>("fileNameTextField")->text(), row.typed);
}

// The last row fixes the order of the checks: 261 letters and a question mark break both the
// length rule and the character rule, and the alert must be the one for characters. OnlySpaces is
// refused for its edges and is not taken for an empty name, which would get the default. The
// labels become part of the test names, so they must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateLockerPanelNames,
    ::testing::Values(
        // The default name, which the field's placeholder offers.
        PanelName{"Empty", "", NameAlert::none, "Cofferix/Cofferix.locker"},
        PanelName{"Plain", "Taxes", NameAlert::none, "Cofferix/Taxes.locker"},
        PanelName{"Colon", "a:b", NameAlert::invalidCharacters, {}},
        PanelName{"LeadingSpace", " lead", NameAlert::leadingOrTrailing, {}},
        PanelName{"OnlySpaces", "   ", NameAlert::leadingOrTrailing, {}},
        PanelName{"TooLong", QString(261, QLatin1Char('n')), NameAlert::tooLong, {}},
        PanelName{"TooLongAndForbidden",
                  QString(261, QLatin1Char('n')) + '?',
                  NameAlert::invalidCharacters,
                  {}}),
    [](const ::testing::TestParamInfo<PanelName>& info) { return std::string(info.param.label); });

TEST_F(CreateLockerPanel, AFailedMountKeepsThePanelOpenAndCancelClosesIt) {
    type(QStringLiteral("Taxes"));
    click("confirmationButton");
    ASSERT_EQ(mounted.size(), 1u);
    // The list never reports success: the panel stays, Create stays off.
    QCoreApplication::processEvents();
    // Checked before use, because the pointer would be null if the panel had been closed and
    // deleted.
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(child<QWidget>("confirmationButton")->isEnabled());
    click("cancelButton");
    // The panel is deleted from the event loop some time after the click, so the test waits for
    // the pointer to turn null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }));
    EXPECT_EQ(log.count("Cancel button pressed"), 1u);
}

}  // namespace
