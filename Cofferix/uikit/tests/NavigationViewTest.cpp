/*
 * Checks that NavigationView lays out its back and forward buttons by location and passes their
 * clicks on to a delegate. The layout tests show the view and read the buttons' geometry; the
 * click tests send mouse clicks and read the counters of a small recording delegate. The delegate
 * is optional and may be destroyed before the view.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "uikit/navigation/NavigationView.h"

using namespace uikit;

namespace {

// Being a QObject too, its lifetime can be tracked. Separate counters reveal a click that reaches
// the wrong operation.
class CountingDelegate final : public QObject, public NavigationViewDelegate {
public:
    void didPressBackButton() override { ++back; }
    void didPressForwardButton() override { ++forward; }
    int back = 0;
    int forward = 0;
};

struct Widths {
    NavigationViewLocation location;
    int width;
};

class NavigationViewWidths : public ::testing::TestWithParam<Widths> {};

}  // namespace

TEST_P(NavigationViewWidths, ButtonsHaveTheLocationsWidthWithTwoPointsBetween) {
    NavigationView view(new QPushButton, new QPushButton, GetParam().location);
    view.resize(200, 30);
    view.show();
    // Geometry is read only once the window is exposed, when the layout has been applied to the
    // buttons.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.backButton()->width(), GetParam().width);
    EXPECT_EQ(view.forwardButton()->width(), GetParam().width);
    EXPECT_EQ(view.backButton()->x(), 0);
    // QRect::right() is the last column inside the rectangle, so 1 leads to the first column after
    // it and 2 is the gap. In the toolbar the back button ends at column 23 and the forward button
    // starts at 23 + 1 + 2 = 26; elsewhere it starts at 17 + 1 + 2 = 20.
    EXPECT_EQ(view.forwardButton()->x(), view.backButton()->geometry().right() + 1 + 2);
    EXPECT_EQ(view.backButton()->height(), 30);
}

INSTANTIATE_TEST_SUITE_P(NavigationView, NavigationViewWidths,
                         ::testing::Values(Widths{NavigationViewLocation::toolbar, 24},
                                           Widths{NavigationViewLocation::other, 18}),
                         [](const ::testing::TestParamInfo<Widths>& info) {
                             return info.param.location == NavigationViewLocation::toolbar
                                        ? std::string("toolbar")
                                        : std::string("other");
                         });

TEST(NavigationView, EachClickCallsItsDelegateOperationOnce) {
    NavigationView view(new QPushButton, new QPushButton, NavigationViewLocation::other);
    CountingDelegate delegate;
    view.setDelegate(&delegate);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.back, 1);
    // Both counters are read after each click, so a click that triggers both operations fails as
    // well.
    EXPECT_EQ(delegate.forward, 0);
    QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.back, 1);
    EXPECT_EQ(delegate.forward, 1);
}

TEST(NavigationView, ClicksWithoutDelegateOrAfterItWentDoNothing) {
    NavigationView view(new QPushButton, new QPushButton, NavigationViewLocation::toolbar);
    // No delegate has been set yet, and the click must simply have no effect.
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    auto delegate = std::make_unique<CountingDelegate>();
    view.setDelegate(delegate.get());
    // The delegate dies while the view still has it set. The view must then report nullptr, and
    // the click after that must not reach the dead object.
    delegate.reset();
    EXPECT_EQ(view.delegate(), nullptr);
    QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
}
