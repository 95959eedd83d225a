// The kit's images on screens of more than one pixel per point. ctest runs these cases a second
// time with QT_SCALE_FACTOR=2 (cofferix_uikit_tests.HighDensity2x).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "uikit/alerts/AlertViewController.h"
#include "uikit/support/KitImages.h"

using namespace uikit;

TEST(HighDensity, KitImagesHaveAPixelPerDevicePixel) {
    const qreal ratio = qApp->devicePixelRatio();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) {
        ASSERT_EQ(ratio, 2);
    }
    AlertViewController alert;
    alert.configure(InternetConnectionDTO());
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));

    const QPixmap shown = alert.iconImageView()->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(shown.size(), alert.iconImageView()->size() * ratio);
    EXPECT_EQ(shown.devicePixelRatio(), ratio);

    // As a button draws an icon.
    const QIcon icon = KitImages::icon(QStringLiteral("toast-icon-x-close"));
    const QPixmap drawn = icon.pixmap(alert.windowHandle(), QSize(22, 22));
    EXPECT_EQ(drawn.size(), QSize(22, 22) * ratio);
}
