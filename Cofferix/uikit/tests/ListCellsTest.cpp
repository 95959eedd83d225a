/*
 * Feeds records to the kit's list cells and checks the widgets that result. A cell is built empty
 * and takes its whole content from configure, which may be called again on the same cell, so
 * several tests configure twice and look for leftovers of the first record. Clicks are made in
 * code and counted by handlers carried in the record. The last tests go through
 * CellListDataSource, which holds the records and makes a cell of the matching type for a row.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "support/Rendering.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/controls/RadioButtonDTO.h"
#include "uikit/decor/SeparatorView.h"
#include "uikit/lists/CellListDataSource.h"
#include "uikit/lists/CheckboxCell.h"
#include "uikit/lists/PushButtonCell.h"
#include "uikit/lists/RadioCell.h"
#include "uikit/lists/SeparatorCell.h"
#include "uikit/lists/TextCell.h"
#include "uikit/style/Palette.h"

using namespace uikit;

TEST(TextCell, WithoutSubtitleOrButtonOnlyTheRightAlignedTitleShows) {
    TextCell cell;
    // The first six fields are title, subtitle, the subtitle's tool tip, button title, click
    // handler and log-out state.
    cell.configure(TextCellDTO{QStringLiteral("Version"), {}, {}, {}, {}, false, 24});
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Version"));
    EXPECT_TRUE(cell.titleLabel()->alignment().testFlag(Qt::AlignRight));
    EXPECT_TRUE(cell.subtitleLabel()->isHidden());
    EXPECT_TRUE(cell.primaryButton()->isHidden());
}

TEST(TextCell, LoggedOutStateCentresAndBackAgain) {
    TextCell cell;
    TextCellDTO record{QStringLiteral("Account"),
                       QStringLiteral("me@example.com"),
                       QStringLiteral("Signed in"),
                       QStringLiteral("Log out"),
                       {},
                       true,
                       24};
    int clicks = 0;
    record.onButtonClick = [&clicks] { ++clicks; };
    cell.configure(record);
    // The two numbers trade places with isLogOutState: 750 and 250 while it is set, 250 and 750
    // once the same cell is configured with it cleared.
    EXPECT_EQ(cell.centering().first, 750);
    EXPECT_EQ(cell.centering().second, 250);
    EXPECT_EQ(cell.subtitleLabel()->toolTip(), QStringLiteral("Signed in"));
    cell.primaryButton()->click();
    EXPECT_EQ(clicks, 1);
    record.isLogOutState = false;
    // Clearing the handler shows that a new record replaces the old handler and that a click
    // without one does nothing: the count stays at 1.
    record.onButtonClick = nullptr;
    cell.configure(record);
    EXPECT_EQ(cell.centering().first, 250);
    EXPECT_EQ(cell.centering().second, 750);
    cell.primaryButton()->click();
    EXPECT_EQ(clicks, 1);
}

TEST(TextCell, ARecordOfAnotherKindChangesNothing) {
    TextCell cell;
    cell.configure(TextCellDTO{QStringLiteral("Kept"), {}, {}, {}, {}, false, 24});
    // configure accepts records of other kinds too; a TextCell ignores this one, so the title from
    // the earlier call stays.
    cell.configure(SeparatorCellDTO{20, 1});
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Kept"));
}

TEST(CheckboxCell, WithoutTitleStillShowsTheCheckBoxAndReportsItsState) {
    CheckboxCell cell;
    std::vector<bool> reported;
    cell.configure(CheckboxCellDTO{{},
                                   QStringLiteral("Launch at login"),
                                   {},
                                   0,
                                   [&reported](bool on) { reported.push_back(on); },
                                   24});
    EXPECT_TRUE(cell.titleLabel()->isHidden());
    EXPECT_FALSE(cell.checkbox()->isHidden());
    EXPECT_EQ(cell.checkbox()->text(), QStringLiteral("Launch at login"));
    // The box starts unchecked, so two clicks report true and then false. The exact list also
    // shows that configure itself reported nothing.
    cell.checkbox()->click();
    cell.checkbox()->click();
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

// Pairs the radioSelected value put in the record with the index of the button expected to be on.
struct RadioCase {
    int selected;
    int expectedOn;  // -1: none
};

class RadioCellSelection : public ::testing::TestWithParam<RadioCase> {};

TEST_P(RadioCellSelection, OnlyTheSelectedOptionIsOn) {
    RadioCell cell;
    cell.setObjectName(QStringLiteral("radioCell"));
    std::vector<int> reported;
    RadioButtonDTO record;
    record.title = QStringLiteral("Theme");
    record.radioOptions =
        QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    record.radioSelected = GetParam().selected;
    record.onRadioSelection = [&reported](int tag) { reported.push_back(tag); };
    record.height = 60;
    cell.configure(record);
    const auto buttons = cell.radioButtons();
    ASSERT_EQ(buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // An expectedOn of -1 equals no index, so all three buttons must then be off.
        EXPECT_EQ(buttons[i]->isChecked(), i == GetParam().expectedOn) << i;
        EXPECT_EQ(buttons[i]->height(), 16);
    }
    // The third button reports 2, its zero-based place in radioOptions. Nothing may have been
    // reported during configure, or the list would be longer.
    buttons[2]->click();
    EXPECT_EQ(reported, std::vector<int>{2});
}

// Three options take the indexes 0 to 2, so 3 lies just past the end and -1 before the start; both
// leave all buttons off.
INSTANTIATE_TEST_SUITE_P(InAndOutOfRange, RadioCellSelection,
                         ::testing::Values(RadioCase{1, 1}, RadioCase{0, 0}, RadioCase{3, -1},
                                           RadioCase{-1, -1}),
                         [](const auto& info) {
                             const int selected = info.param.selected;
                             // A test name may hold no minus sign, so a negative value becomes
                             // "none". Names must also be unique: a second negative case would
                             // need a name of its own.
                             return selected < 0 ? std::string("none")
                                                 : "selected" + std::to_string(selected);
                         });

TEST(RadioCell, ASecondConfigureKeepsOnlyTheNewButtons) {
    RadioCell cell;
    RadioButtonDTO first;
    first.radioOptions = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    cell.configure(first);
    RadioButtonDTO second;
    second.radioOptions = QStringList{QStringLiteral("X")};
    cell.configure(second);
    // No event loop runs here, so buttons released with deleteLater would still be children.
    // Sending the deferred deletes now lets findChildren count what really remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(cell.radioButtons().size(), 1);
    EXPECT_EQ(cell.radioButtons()[0]->text(), QStringLiteral("X"));
    EXPECT_EQ(cell.findChildren<LockerButton*>().size(), 1);
}

TEST(PushButtonCell, ALinkButtonAloneIsUnderlinedLavenderAtTheBottom) {
    PushButtonCell cell;
    cell.configure(PushButtonCellDTO{QStringLiteral("Learn more"),
                                     {},
                                     {},
                                     {},
                                     ButtonType::link,
                                     ButtonType::secondary,
                                     false,
                                     30});
    // The empty second title hides the button, whatever type the record gives it.
    EXPECT_TRUE(cell.secondButton()->isHidden());
    ASSERT_TRUE(cell.firstButton()->dto().has_value());
    const LockerButtonDTO& style = *cell.firstButton()->dto();
    EXPECT_EQ(style.underlineStyle, std::optional<int>(1));
    EXPECT_EQ(style.fontColor, Palette::linkLavender());
    EXPECT_EQ(style.fontSize, 11);
    EXPECT_EQ(style.cornerRadius, 3.5);
    EXPECT_FALSE(style.handlesReturnKey);
    EXPECT_EQ(cell.middleOrBottom().second, 750);  // bottom alignment wins
    EXPECT_EQ(cell.sideOrCenter().first, 750);     // right side wins
}

TEST(PushButtonCell, TwoButtonsCentredWithTheirStyles) {
    PushButtonCell cell;
    int first = 0;
    int second = 0;
    cell.configure(PushButtonCellDTO{QStringLiteral("Save"), QStringLiteral("Cancel"),
                                     [&first] { ++first; }, [&second] { ++second; },
                                     ButtonType::primary, ButtonType::secondary, true, 30});
    EXPECT_FALSE(cell.secondButton()->isHidden());
    EXPECT_EQ(*cell.firstButton()->dto(), LockerButtonDTO::primary());
    EXPECT_EQ(*cell.secondButton()->dto(), LockerButtonDTO::compactGrey());
    // With the record's flag true, 750 moves to the centre and middle members, the opposite of the
    // lone link button, whose record has it false.
    EXPECT_EQ(cell.sideOrCenter().second, 750);
    EXPECT_EQ(cell.middleOrBottom().first, 750);
    cell.secondButton()->click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(CellListDataSource, RowsComeFromTheRecords) {
    CellListDataSource source;
    source.setRecords(
        {SeparatorCellDTO{20, 1}, TextCellDTO{QStringLiteral("Title"), {}, {}, {}, {}, false, 24}});
    EXPECT_EQ(source.numberOfRows(), 2);
    EXPECT_EQ(source.heightOfRow(0), 20);
    QWidget parent;
    parent.setObjectName(QStringLiteral("list"));
    auto* separatorRow = qobject_cast<SeparatorCell*>(source.viewForRow(0, &parent));
    ASSERT_NE(separatorRow, nullptr);
    // The cell must accept all 20 pixels and not be held to the height of its 1-pixel line.
    separatorRow->resize(100, 20);
    EXPECT_EQ(separatorRow->height(), 20);
    auto* text = qobject_cast<TextCell*>(source.viewForRow(1, &parent));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->titleLabel()->text(), QStringLiteral("Title"));
    // Two records make rows 0 and 1; asking for row 2 gives null instead of a view.
    EXPECT_EQ(source.viewForRow(2, &parent), nullptr);
}

TEST(SeparatorCell, ATwentyPixelRowHoldsAOnePixelLine) {
    CellListDataSource source;
    source.setRecords({SeparatorCellDTO{20, 1}});
    QWidget parent;
    QWidget* row = source.viewForRow(0, &parent);
    row->setObjectName(QStringLiteral("separatorRow"));
    row->resize(100, 20);
    const QImage image = uikit::testing::render(*row);
    EXPECT_EQ(image.height(), 20);
    QColor line(Qt::white);
    line.setAlphaF(0.15);
    // Row 0 carries the line, white at 15% opacity, and rows 1 and 10 are clear. So the record's
    // 20 is the height of the row and its 1 that of the line, which sits at the top.
    EXPECT_PIXEL(image, 50, 0, line);
    EXPECT_EQ(qAlpha(image.pixel(50, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 10)), 0);
}
