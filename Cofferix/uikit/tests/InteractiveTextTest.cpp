/*
 * Clicks on a text view whose phrases can be made into links, and samples the pixels of a
 * background view. The fixture's view is filled with one sentence and counts clicks on plain text
 * in m_plain; each test using it then marks a phrase with setLinkText and reads back targets,
 * colours or handler counts. A click travels from a target's character index through
 * insideCharacter to a point in the viewport. The background tests render their view to an image
 * and check single pixels.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>

#include "support/Rendering.h"
#include "uikit/style/LockerLabelDTO.h"
#include "uikit/style/Palette.h"
#include "uikit/text/InteractiveTextView.h"
#include "uikit/text/LinkTextfieldBackgroundView.h"

using namespace uikit;

namespace {

// "terms" stands at 9 and again at 25, so a search that stops at the first match is told apart
// from one that finds both.
const QString kText =
    QStringLiteral("Read the terms, then the terms again, or the privacy policy.");

// A point inside the character at `index`, left of its middle.
QPoint insideCharacter(InteractiveTextView& view, int index) {
    QTextCursor cursor(view.document());
    cursor.setPosition(index);
    // cursorRect answers in viewport coordinates, which is why the clicks go to viewport() and not
    // to the view itself. One pixel right of the caret stays in the left half of the character,
    // where a hit test rounds to `index` and not to the position after it.
    const QRect at = view.cursorRect(cursor);
    return QPoint(at.left() + 1, at.center().y());
}

class InteractiveTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.setObjectName(QStringLiteral("interactiveText"));
        m_view.resize(600, 60);
        m_view.setup(kText, LockerLabelDTO::regular13White85());
        m_view.onRegularTextClicked = [this] { ++m_plain; };
        m_view.show();
    }
    InteractiveTextView m_view;
    int m_plain = 0;
};

}  // namespace

TEST_F(InteractiveTextTest, APhraseTwiceGivesTwoTargetsOfOneHandler) {
    int terms = 0;
    m_view.setLinkText(QStringLiteral("terms"), LockerLabelDTO::medium12Lavender(),
                       [&terms] { ++terms; });
    ASSERT_EQ(m_view.targets().size(), 2);
    EXPECT_EQ(m_view.targets()[0].location, kText.indexOf(QStringLiteral("terms")));
    EXPECT_EQ(m_view.targets()[1].location, kText.lastIndexOf(QStringLiteral("terms")));
    EXPECT_EQ(m_view.targets()[1].length, 5);
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {},
                      insideCharacter(m_view, m_view.targets()[0].location + 1));
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {},
                      insideCharacter(m_view, m_view.targets()[1].location + 2));
    EXPECT_EQ(terms, 2);
    EXPECT_EQ(m_plain, 0);
    // Index 1 lies in "Read", outside both targets, so only the plain handler may run.
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, insideCharacter(m_view, 1));
    EXPECT_EQ(m_plain, 1);
    EXPECT_EQ(terms, 2);
}

TEST_F(InteractiveTextTest, MarkingAPhraseAgainKeepsTheFirstTargets) {
    int first = 0;
    int second = 0;
    m_view.setLinkText(QStringLiteral("terms"), LockerLabelDTO::medium12Lavender(),
                       [&first] { ++first; });
    // The second handler must neither replace nor join the first: both ranges already have a
    // target, so the list stays at two and a click raises only `first`.
    m_view.setLinkText(QStringLiteral("terms"), LockerLabelDTO::medium12Lavender(),
                       [&second] { ++second; });
    ASSERT_EQ(m_view.targets().size(), 2);
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {},
                      insideCharacter(m_view, m_view.targets()[0].location + 1));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(InteractiveTextTest, TheLatestStyleColoursEveryLink) {
    m_view.setLinkText(QStringLiteral("terms"), LockerLabelDTO::medium12Lavender(), [] {});
    m_view.setLinkText(QStringLiteral("privacy policy"), LockerLabelDTO::regular12Red(), [] {});
    const QColor red = LockerLabelDTO::regular12Red().fontColor;
    // Only "privacy policy" was marked in red, yet the earlier "terms" turns red too, while index
    // 0, which is no link, keeps the colour from setup.
    EXPECT_EQ(m_view.colorAt(kText.indexOf(QStringLiteral("terms"))), red);
    EXPECT_EQ(m_view.colorAt(kText.indexOf(QStringLiteral("privacy"))), red);
    EXPECT_EQ(m_view.colorAt(0), LockerLabelDTO::regular13White85().fontColor);
}

TEST_F(InteractiveTextTest, APhraseNotInTheTextAddsNothing) {
    m_view.setLinkText(QStringLiteral("cookies"), LockerLabelDTO::medium12Lavender(), [] {});
    EXPECT_TRUE(m_view.targets().isEmpty());
}

TEST_F(InteractiveTextTest, RangesCountUtf16Units) {
    m_view.setup(QStringLiteral("\U0001F512 Lock the terms"), LockerLabelDTO::regular13White85());
    m_view.setLinkText(QStringLiteral("terms"), LockerLabelDTO::medium12Lavender(), [] {});
    ASSERT_EQ(m_view.targets().size(), 1);
    // The lock sign takes two UTF-16 units and " Lock the " ten, so "terms" begins at 12; counting
    // code points would give 11.
    EXPECT_EQ(m_view.targets()[0].location, 12);
}

TEST(InteractiveText, AnEmptyTitleHidesTheView) {
    InteractiveTextView view;
    view.show();
    view.setup(QString(), LockerLabelDTO::regular13White85());
    EXPECT_TRUE(view.isHidden());
}

TEST(LinkTextfieldBackgroundView, OnlyAViewFromAFormIsStyled) {
    LinkTextfieldBackgroundView plain;
    plain.setObjectName(QStringLiteral("plainBackground"));
    plain.resize(100, 30);
    EXPECT_EQ(qAlpha(uikit::testing::render(plain).pixel(50, 15)), 0);

    LinkTextfieldBackgroundView styled;
    styled.setObjectName(QStringLiteral("styledBackground"));
    styled.resize(100, 30);
    styled.awakeFromForm();
    const QImage image = uikit::testing::render(styled);
    EXPECT_GT(qAlpha(image.pixel(50, 15)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // curved corner
}

// The backing darkens downwards from black20 to black35 and its light edge shows below it.
TEST(LinkTextfieldBackgroundView, DarkensDownwardsWithTheLightEdgeBelow) {
    LinkTextfieldBackgroundView view;
    view.setObjectName(QStringLiteral("styledBackground"));
    view.resize(100, 30);
    view.awakeFromForm();
    const QImage image = uikit::testing::render(view);
    EXPECT_TRUE(uikit::testing::near(image.pixelColor(50, 3), Palette::black20(), 6))
        << uikit::testing::describe(image.pixelColor(50, 3)).toStdString();
    EXPECT_TRUE(uikit::testing::near(image.pixelColor(50, 26), Palette::black35(), 6))
        << uikit::testing::describe(image.pixelColor(50, 26)).toStdString();
    // Black has no red at any opacity, so red above zero in the last of the 30 rows has to come
    // from the white edge.
    EXPECT_GT(image.pixelColor(50, 29).red(), 0) << "the white edge along the bottom";
    EXPECT_EQ(image.pixelColor(50, 0).red(), 0) << "no white edge along the top";
}
