/*
 * Checks the settings row that picks the icon size: what it shows for a stored size, and when it
 * writes a new one. The fixture builds the row over a settings file in a temporary folder and
 * notes two separate outputs, the size reported through the collaborators and the calls of the
 * cell's own callback. The cases then drag, release or click as a user would and compare the
 * label, the stored value and both outputs.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "browser/screens/IconSizeSliderView.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/lists/CellRecords.h"
#include "uikit/lists/SettingsSlider.h"

namespace cofferix {
namespace {

// The row over a real settings file of the case's own, its reports and callbacks noted.
class IconSizeSliderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a case never meets a null settings
    // pointer.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        settings = std::make_shared<PersistentStorage>(
            SettingsFile(scratch.path() + QStringLiteral("/settings"), log.logger()), log.logger());
    }
    // A case that needs a stored size sets it before this call, since the row is expected to show
    // it from the start.
    std::unique_ptr<IconSizeSliderView> makeRow() {
        auto row = std::make_unique<IconSizeSliderView>(
            IconSizeSliderView::Collaborators{settings, [this](ViewModeLabel label, double value) {
                                                  EXPECT_EQ(label, ViewModeLabel::iconView);
                                                  reported.push_back(value);
                                              }});
        row->configure(uikit::IconSizeSliderCellDTO{.title = QStringLiteral("Icon size"),
                                                    .onSliderValueChanged = [this] { ++callbacks; },
                                                    .buttonTitle = QStringLiteral("Default"),
                                                    .height = 40});
        return row;
    }
    QString points(const IconSizeSliderView& row) const { return row.sliderPointsLabel()->text(); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // settings go before the folder that holds their file and before the log they write to.
    apitest::LogCapture log;
    QTemporaryDir scratch;
    std::shared_ptr<PersistentStorage> settings;
    std::vector<double> reported;
    // Counts the callback from the cell's DTO, apart from the reports, so a row that serves only
    // one of the two is noticed.
    int callbacks = 0;
};

struct ShownCase {
    std::optional<double> stored;
    // Index of the stop, not the size: 1 stands for 64, 2 for 128, 4 for 256 and 6 for 512.
    int position;
    const char* points;
};

class IconSizeShown : public IconSizeSliderTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(IconSizeShown, ShowsTheStoredSizeWithoutStoringIt) {
    settings->set(defaultsKeys::iconSize, GetParam().stored);
    const auto row = makeRow();
    EXPECT_EQ(row->slider()->value(), GetParam().position);
    EXPECT_EQ(points(*row), QString::fromLatin1(GetParam().points));
    // Showing a size must not write it. An unset size stays unset although the row reads 64x64,
    // and 100 stays 100 although the slider stands at stop 0.
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), GetParam().stored);
    EXPECT_TRUE(reported.empty());
    // Stops run from 0 to 6, which makes the seven tick marks of the next check.
    EXPECT_EQ(row->slider()->maximum(), 6);
    EXPECT_EQ(row->slider()->numberOfTickMarks(), 7);
    EXPECT_EQ(row->slider()->cell().typeOfSlider(), uikit::SliderCellType::iconResize);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Icon size"));
    EXPECT_TRUE(row->sliderPointsLabel()->alignment() & Qt::AlignRight);
}

// The empty first argument leaves the suite without a name prefix. In the case of 100 only the
// slider falls back to a stop; the label keeps the stored size.
INSTANTIATE_TEST_SUITE_P(, IconSizeShown,
                         ::testing::Values(ShownCase{std::nullopt, 1, "64x64"},
                                           ShownCase{128, 2, "128x128"},
                                           ShownCase{512, 6, "512x512"},
                                           // Not one of the seven: the first stop.
                                           ShownCase{100, 0, "100x100"}));

TEST_F(IconSizeSliderTest, ADragStoresOnceOnRelease) {
    const auto row = makeRow();
    // Marks the slider as held, so the position changes below count as steps of a drag until it is
    // let go.
    row->slider()->setSliderDown(true);
    for (int position : {2, 3, 4}) {
        row->slider()->setSliderPosition(position);
    }
    // The label follows the handle at once, to 256 at stop 4, while the stored value is still
    // unset.
    EXPECT_EQ(points(*row), QStringLiteral("256x256"));
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), std::nullopt);
    EXPECT_TRUE(reported.empty());
    row->slider()->setSliderDown(false);
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), 256);
    // One report for three moves: the sizes passed on the way, such as 128 at stop 2, never leave
    // the row.
    EXPECT_EQ(reported, std::vector<double>{256});
    EXPECT_EQ(callbacks, 1);
}

TEST_F(IconSizeSliderTest, AReleaseOnTheSameStopStillStores) {
    settings->set(defaultsKeys::iconSize, std::optional<double>(192));
    const auto row = makeRow();
    row->slider()->setSliderDown(true);
    // Nothing moved between press and release, so the slider's value never changed. A row that
    // stored only on a change of value would fail here.
    row->slider()->setSliderDown(false);
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), 192);
    EXPECT_EQ(reported, std::vector<double>{192});
    EXPECT_EQ(callbacks, 1);
}

TEST_F(IconSizeSliderTest, TheButtonRestoresTheDefault) {
    settings->set(defaultsKeys::iconSize, std::optional<double>(384));
    const auto row = makeRow();
    EXPECT_EQ(row->button()->text(), QStringLiteral("Default"));
    EXPECT_EQ(row->button()->dto()->cornerRadius, 3);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    EXPECT_EQ(row->slider()->value(), 1);
    EXPECT_EQ(points(*row), QStringLiteral("64x64"));
    // The default is written as 64; the key is not cleared, although an unset size would show the
    // same stop.
    EXPECT_EQ(settings->get(defaultsKeys::iconSize), 64);
    EXPECT_EQ(reported, std::vector<double>{64});
    EXPECT_EQ(callbacks, 1);
}

TEST_F(IconSizeSliderTest, AnotherKindOfRowChangesNothing) {
    const auto row = makeRow();
    // Both kinds go through the same configure call and must leave the row as the first configure
    // set it up.
    row->configure(uikit::SeparatorCellDTO{.height = 1});
    row->configure(uikit::TextCellDTO{.title = QStringLiteral("Other")});
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Icon size"));
    QTest::mouseClick(row->button(), Qt::LeftButton);
    // Exactly 1: the button still runs the first cell's callback, and the extra configure calls
    // have not connected it again.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(uikit::IconSizeSliderCellDTO{.height = 40}.rowHeight(), 40);
    EXPECT_EQ(uikit::IconSizeSliderCellDTO{}.cellIdentifier(),
              QStringLiteral("IconSizeSliderView"));
}

}  // namespace
}  // namespace cofferix
