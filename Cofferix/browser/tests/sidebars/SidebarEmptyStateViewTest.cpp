#include <gtest/gtest.h>

#include "browser/sidebars/SidebarEmptyStateView.h"
#include "uikit/controls/LockerLabel.h"

namespace cofferix {
namespace {

// The view's own painting over a transparent picture, without a window background.
QImage paintedPanel(SidebarEmptyStateView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Painted offscreen: nothing before the layer is set up, then the panel with rounded corners.
TEST(SidebarEmptyStateView, PaintsARoundedPanelOnceSetUp) {
    SidebarEmptyStateView view;
    view.resize(120, 40);
    view.titleLabel()->configure(QStringLiteral("No lockers yet"),
                                 uikit::LockerLabelDTO::regular11White60());
    EXPECT_EQ(view.titleLabel()->objectName(), QStringLiteral("titleLabel"));
    view.setLayerBackground(QColor(255, 255, 255, 13));
    EXPECT_EQ(paintedPanel(view).pixelColor(60, 2).alpha(), 0);
    view.setUpLayer();
    const QImage painted = paintedPanel(view);
    EXPECT_EQ(painted.pixelColor(60, 2).alpha(), 13);
    // The corner lies outside the radius of 4.
    EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
}  // namespace cofferix
