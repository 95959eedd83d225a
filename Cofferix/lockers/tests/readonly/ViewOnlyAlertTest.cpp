/*
 * Drives the warning shown before a view-only file opens, with a recording modal in place of a
 * real window, and checks how the choice not to ask again is kept. The coordinator shows the alert
 * on the modal, the check box writes through the service into the settings store, and the button
 * runs the caller's completion. The tests share one settings folder per fixture, so a second store
 * opened over it shows what reached the disk. The last test looks at the alert record alone,
 * without showing it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReadonlyTestStrings.h"
#include "api/testing/RecordingDoubles.h"
#include "lockers/readonly/ReadonlyFileOpenCoordinator.h"
#include "lockers/readonly/ReadonlyItemService.h"
#include "lockers/testing/ReadonlyDoubles.h"
#include "storage/settings/PersistentStorage.h"

namespace {

using cofferix::ModalNotificationButtonRole;
using cofferix::ReadonlyFileOpenCoordinator;
using cofferix::ReadonlyItemService;

class ViewOnlyAlert : public testing::Test {
protected:
    // The string tables are process-wide, so they are filled again before each test. The fixture's
    // members are already built by then: the texts are there for alerts made in a test body, not
    // for the constructors.
    void SetUp() override { readonlytest::installStrings(); }

    // A store over the test's own settings folder; a second one reads what the first wrote.
    std::shared_ptr<cofferix::PersistentStorage> store() {
        return std::make_shared<cofferix::PersistentStorage>(
            cofferix::SettingsFile(folder.path(), log.logger()), log.logger());
    }

    // Declaration order matters from here on: store() uses folder and log, so both must exist
    // before settings is initialised, and the coordinator needs modal and service. Destruction
    // runs the other way, so the folder goes last.
    QTemporaryDir folder;
    apitest::LogCapture log;
    std::shared_ptr<cofferix::PersistentStorage> settings = store();
    std::shared_ptr<ReadonlyItemService> service = std::make_shared<ReadonlyItemService>(settings);
    std::shared_ptr<lockerstest::RecordingModalNotification> modal =
        std::make_shared<lockerstest::RecordingModalNotification>();
    ReadonlyFileOpenCoordinator coordinator{modal, service};
};

TEST_F(ViewOnlyAlert, AnAbsentSettingAsksFirst) {
    // Checked before the question is asked, so the true below is the default for a missing key and
    // not a stored value.
    EXPECT_FALSE(settings->hasStoredValue(cofferix::StoredKey::showOpenReadonlyConfirmation));
    EXPECT_TRUE(service->shouldShowReadonlyOpenConfirmation());
}

TEST_F(ViewOnlyAlert, TickingTheBoxStoresFalseAtOnceEvenWithoutTheButton) {
    int opened = 0;
    coordinator.showReadonlyAlert([&opened](const auto&) { ++opened; });
    // The meaning is turned round on the way to the store: a ticked box (true) is saved as "show
    // the confirmation" = false.
    modal->toggleCheckbox(0, true);
    modal->dismiss();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(service->shouldShowReadonlyOpenConfirmation());
    // On disk: a store made afresh reads it.
    EXPECT_FALSE(ReadonlyItemService(store()).shouldShowReadonlyOpenConfirmation());

    // Unticking has to write true back over the stored false. The completion can be empty, as the
    // button is not pressed here.
    coordinator.showReadonlyAlert({});
    modal->toggleCheckbox(0, false);
    EXPECT_TRUE(ReadonlyItemService(store()).shouldShowReadonlyOpenConfirmation());
}

TEST_F(ViewOnlyAlert, TheCompletionRunsOnlyThroughTheButton) {
    std::vector<ModalNotificationButtonRole> pressed;
    coordinator.showReadonlyAlert(
        [&pressed](const cofferix::ModalNotificationButtonConfigurable& button) {
            pressed.push_back(button.role());
        });
    EXPECT_EQ(modal->shown, 1);
    modal->toggleCheckbox(0, true);
    // Ticking the box must not count as consent to open; only the press below may add an entry.
    EXPECT_TRUE(pressed.empty());
    modal->pressButton(0);
    // Comparing the whole list also proves that one press runs the completion once, not twice.
    EXPECT_EQ(pressed, std::vector{ModalNotificationButtonRole::confirm});
}

TEST_F(ViewOnlyAlert, TheBoxDoesNothingOnceTheServiceIsGone) {
    {
        // The coordinator and the only owner of this service both end with the block, while the
        // modal still holds the alert and the settings live on. A check box handler that kept the
        // service alive would still be able to write the key below.
        ReadonlyFileOpenCoordinator gone(modal, std::make_shared<ReadonlyItemService>(settings));
        gone.showReadonlyAlert({});
    }
    modal->toggleCheckbox(0, true);
    EXPECT_FALSE(settings->hasStoredValue(cofferix::StoredKey::showOpenReadonlyConfirmation));
}

TEST_F(ViewOnlyAlert, TheAlertRecordCarriesItsTextsImageCheckBoxAndButton) {
    const auto alert = ReadonlyFileOpenCoordinator::makeAlertDTO();
    EXPECT_EQ(alert->title(), QStringLiteral("View only"));
    EXPECT_EQ(alert->information(), QStringLiteral("Changes will not sync"));
    EXPECT_EQ(alert->image(), QStringLiteral("lock_icon"));
    EXPECT_TRUE(alert->backgroundOverlayIsHidden());

    // An assert, because the next line takes element 0 and must not run on an empty list.
    ASSERT_EQ(alert->checkboxes().size(), 1u);
    const auto& box = *alert->checkboxes()[0];
    EXPECT_EQ(box.title(), QStringLiteral("Do not ask again"));
    const uikit::LockerButtonDTO boxStyle = box.style();
    EXPECT_EQ(boxStyle.buttonType, uikit::LockerButtonDTO::ButtonType::Switch);
    EXPECT_EQ(boxStyle.fontSize, 13);
    EXPECT_EQ(boxStyle.fontColor, uikit::Palette::white85());
    EXPECT_FALSE(boxStyle.shouldUseShadows);
    EXPECT_DOUBLE_EQ(boxStyle.kernValue, -0.09);
    EXPECT_FALSE(boxStyle.backgroundColor.has_value());
    EXPECT_TRUE(boxStyle.gradientColors.isEmpty());
    EXPECT_DOUBLE_EQ(boxStyle.cornerRadius, 3.5);
    EXPECT_EQ(boxStyle.maximumLineHeight, 16);
    EXPECT_FALSE(boxStyle.handlesReturnKey);
    EXPECT_EQ(boxStyle.alignment, uikit::LockerButtonDTO::Alignment::Left);

    ASSERT_EQ(alert->buttons().size(), 1u);
    const auto& button = *alert->buttons()[0];
    EXPECT_EQ(button.title(), QStringLiteral("Open"));
    EXPECT_EQ(button.role(), ModalNotificationButtonRole::confirm);
    EXPECT_EQ(button.size(), QSize(110, 28));
    const uikit::LockerButtonDTO style = button.style();
    EXPECT_EQ(style.buttonType, uikit::LockerButtonDTO::ButtonType::MomentaryPushIn);
    EXPECT_EQ(style.fontSize, 12);
    EXPECT_TRUE(style.shouldUseShadows);
    EXPECT_EQ(style.gradientColors,
              (uikit::ColorList{QColor(0x7F, 0x7A, 0xEE), QColor(0x68, 0x64, 0xC5)}));
    EXPECT_FALSE(style.backgroundColor.has_value());
    EXPECT_DOUBLE_EQ(style.cornerRadius, 6);
    EXPECT_DOUBLE_EQ(style.horizontalInset, 18);
    EXPECT_DOUBLE_EQ(style.verticalInset, 2);
    EXPECT_EQ(style.maximumLineHeight, 0);
    // The button answers the Return key while the check box above does not, so Return opens the
    // file and never changes the setting.
    EXPECT_TRUE(style.handlesReturnKey);
}

}  // namespace
