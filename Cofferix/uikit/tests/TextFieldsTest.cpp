/*
 * Checks the text fields from three sides: the rect their text is drawn in, the change between
 * active and inactive look, and the pixels each look paints. Focus tests use FieldWindow, which
 * pairs the field with a second one and records what the delegate hears. They go on only once the
 * window is active, since keyboard focus belongs to the active window. Painting tests render a
 * lone field into an image without showing it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "support/Rendering.h"
#include "uikit/style/Palette.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "uikit/textfields/LockerTextField.h"
#include "uikit/textfields/LockerTextFieldCell.h"

using namespace uikit;

namespace {

// Keeps each notification in order, so a test can tell one call from several and not just read the
// last state.
class RecordingDelegate : public QObject, public LockerTextFieldDelegate {
public:
    void textFieldActiveStateChanged(bool isActive) override { heard.push_back(isActive); }
    std::vector<bool> heard;
};

// A window with the field under test and a second field to move the focus to.
struct FieldWindow {
    // Declared first because both fields take its address as parent; it also deletes them.
    QWidget window;
    LockerTextField* field = new LockerTextField(&window);
    LockerTextField* other = new LockerTextField(&window);
    RecordingDelegate delegate;

    FieldWindow() {
        window.setObjectName(QStringLiteral("window"));
        field->setObjectName(QStringLiteral("nameField"));
        other->setObjectName(QStringLiteral("otherField"));
        window.resize(300, 100);
        field->setGeometry(10, 10, 200, 30);
        other->setGeometry(10, 50, 200, 30);
        field->configure(QStringLiteral("Locker name"), LockerLabelDTO::regular14White60(),
                         Palette::inactiveFieldBackground());
        field->setLockerTextFieldDelegate(&delegate);
        window.show();
        QApplication::setActiveWindow(&window);
        // Stored and not asserted, because gtest's ASSERT macros cannot be used in a constructor.
        // Each test checks the flag itself.
        activated = QTest::qWaitForWindowActive(&window);
        // Gives the focus to the other field, so the field under test starts inactive, and then
        // drops what the delegate heard during set-up.
        other->setFocus();
        delegate.heard.clear();
    }
    bool activated = false;
};

}  // namespace

struct CellCase {
    QRectF platform;
    qreal cellHeight;
    QRectF expected;
};

class LockerTextFieldCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(LockerTextFieldCellTest, PlacesTheTextAtEightAndCentresTheLine) {
    const CellCase& c = GetParam();
    EXPECT_EQ(LockerTextFieldCell::drawingRect(c.platform, c.cellHeight), c.expected);
}

// Traced for the second case: the text starts at x 8 whatever the platform's x is, the width is
// 200 - 15 = 185, and y is 4 + (30 - 17) / 2 = 10.5. The platform's y counts while its x does not,
// which only the offset case can show.
INSTANTIATE_TEST_SUITE_P(
    Rects, LockerTextFieldCellTest,
    ::testing::Values(CellCase{QRectF(0, 0, 200, 30), 17, QRectF(8, 6.5, 185, 17)},
                      CellCase{QRectF(10, 4, 200, 30), 17, QRectF(8, 10.5, 185, 17)}),
    [](const auto& info) { return std::string(info.index == 0 ? "atOrigin" : "offset"); });

TEST(LockerTextField, ClickGivesTheActiveLookAndReturnTheInactiveOne) {
    FieldWindow w;
    ASSERT_TRUE(w.activated);
    QTest::mouseClick(w.field, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_TRUE(w.field->currentlyActive());
    // back() on an empty vector is undefined, so this has to stop the test. Only the last entry is
    // read, which leaves room for a click that announces the state more than once.
    ASSERT_FALSE(w.delegate.heard.empty());
    EXPECT_TRUE(w.delegate.heard.back());
    // Return alone ends the active look; no other field is clicked.
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_FALSE(w.field->currentlyActive());
    EXPECT_FALSE(w.delegate.heard.back());
}

TEST(LockerTextField, TabIntoTheFieldGivesTheActiveLook) {
    FieldWindow w;
    ASSERT_TRUE(w.activated);
    w.field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(w.field->currentlyActive());
    // Comparing the whole list demands exactly one notification for the focus change.
    EXPECT_EQ(w.delegate.heard, std::vector<bool>{true});
    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(w.field->currentlyActive());
}

TEST(LockerTextField, ConfigureOnAnActiveFieldKeepsTheActiveLookAndRetellsTheDelegate) {
    FieldWindow w;
    ASSERT_TRUE(w.activated);
    w.field->setFocus();
    // Drops the notification from setFocus(), so the one counted below comes from configure(),
    // although the state itself has not changed.
    w.delegate.heard.clear();
    w.field->configure(QStringLiteral("Other"), LockerLabelDTO::regular14White60(),
                       Palette::inactiveFieldBackground());
    EXPECT_TRUE(w.field->currentlyActive());
    EXPECT_EQ(w.delegate.heard, std::vector<bool>{true});
}

TEST(LockerTextField, PaintsEachLooksBackgroundInsideTheBorder) {
    LockerTextField field;
    field.setObjectName(QStringLiteral("nameField"));
    field.resize(200, 30);
    // The empty placeholder keeps glyphs out of the sampled pixels.
    field.configure(QString(), LockerLabelDTO::regular14White60(),
                    Palette::inactiveFieldBackground());
    QImage image = uikit::testing::render(field);
    EXPECT_PIXEL(image, 100, 3, Palette::inactiveFieldBackground());
    // The 0.5-pixel border darkens the outermost row part of the way to the border colour.
    const int edge = image.pixelColor(100, 0).red();
    const int background = Palette::inactiveFieldBackground().red();
    const int border = Palette::fieldBorder().red();
    // Accepts a blend between a quarter and three quarters of the way. With a background of 100
    // and a border of 60, the edge would have to lie from 71 to 89. The comparison relies on the
    // border having less red than the background.
    EXPECT_LT(edge, background - (background - border) / 4);
    EXPECT_GT(edge, border + (background - border) / 4);
    EXPECT_EQ(field.palette().color(QPalette::Text), Palette::white85());

    // Called directly, so the look changes without any focus.
    field.applyActiveState();
    image = uikit::testing::render(field);
    EXPECT_PIXEL(image, 100, 3, Palette::activeFieldBackground());
    EXPECT_EQ(field.palette().color(QPalette::Text), Palette::graphite());
}

// The active state still sets the text colour, but background and border need configure() first.
// An alpha of 0 shows that those pixels were never painted.
TEST(LockerTextField, NeverConfiguredDrawsNoBackgroundOrBorder) {
    LockerTextField field;
    field.setObjectName(QStringLiteral("nameField"));
    field.resize(200, 30);
    field.applyActiveState();
    EXPECT_FALSE(field.isLayerBacked());
    const QImage image = uikit::testing::render(field);
    EXPECT_EQ(image.pixelColor(100, 3).alpha(), 0);
    EXPECT_EQ(image.pixelColor(100, 0).alpha(), 0);
    EXPECT_EQ(field.palette().color(QPalette::Text), Palette::graphite());
}

TEST(LockerTextField, ShowsThePlaceholderInSilverWhileEmpty) {
    LockerTextField field;
    field.setObjectName(QStringLiteral("nameField"));
    field.resize(200, 30);
    field.configure(QStringLiteral("MMMMMMMM"), LockerLabelDTO::regular14White60(),
                    Palette::contentBackground());
    // Scans the area where the placeholder is drawn, from the text's left edge at 8. Smoothed
    // glyph edges mix with the background, so one pixel within 10 of silver is enough; the wide
    // letters make such a pixel likely.
    auto hasSilver = [&field] {
        const QImage image = uikit::testing::render(field);
        for (int x = 8; x < 80; ++x) {
            for (int y = 8; y < 22; ++y) {
                if (uikit::testing::near(image.pixelColor(x, y), Palette::silver(), 10)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasSilver());
    field.setText(QStringLiteral(" "));  // not empty, yet draws no glyph
    EXPECT_FALSE(hasSilver());
}

TEST(LockerSecureTextField, HidesItsPlaceholderWhileItHoldsText) {
    LockerSecureTextField field;
    field.setObjectName(QStringLiteral("passwordField"));
    field.resize(240, 36);
    field.setCustomPlaceholder(QStringLiteral("Master password"));
    LockerLabel* placeholder = field.customPlaceholderView();
    // isHidden() and not isVisible(), because the field is never shown and isVisible() would be
    // false in either case.
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_EQ(placeholder->geometry().left(), 4);
    EXPECT_EQ(placeholder->geometry().height(), 20);
    // A label 20 high with its top at 7 ends at 26, and (7 + 26) / 2 gives 16.
    EXPECT_EQ(placeholder->geometry().center().y(), 36 / 2 - 1 - 1);  // QRect centre rounds down
    EXPECT_EQ(placeholder->textColor(), Palette::silver());
    // Text can change by typing or by setText(), and the placeholder has to follow both, back to
    // empty included.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_TRUE(placeholder->isHidden());
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_FALSE(placeholder->isHidden());
    field.setText(QStringLiteral("secret"));
    field.setText(QString());
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_EQ(field.font().pixelSize(), 21);
    EXPECT_EQ(field.font().weight(), QFont::Thin);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
}
