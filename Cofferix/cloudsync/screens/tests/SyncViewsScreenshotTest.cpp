// The sync views on a private Xvfb, each picture saved in this test's output folder and checked:
// the popover with its syncing row, the failed-files panel over a main window, and a strip of
// sync-state buttons with an activity view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "PrivateDisplay.h"
#include "cloudsync/screens/FilesStatusPanelViewController.h"
#include "cloudsync/screens/LockerActivityAccessoryView.h"
#include "cloudsync/screens/LockerActivityTrackingButton.h"
#include "cloudsync/screens/LockerSyncStateButton.h"
#include "cloudsync/screens/SyncStateCell.h"
#include "core/CXCoreError.h"
#include "lockers/readonly/SyncErrorFileListModel.h"
#include "lockers/screens/SyncErrorFilesOutlineView.h"
#include "shell/tray/TrayBarPopoverController.h"
#include "shell/tray/TrayWidgets.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/style/Palette.h"

namespace {

using namespace cofferix;

// Grabs what the display really shows instead of rendering the widget again, so a window that
// never reached the screen is noticed. The picture is in device pixels and may be larger than the
// window, which is why callers scale their rectangles before reading pixels.
QImage pictureOf(QWidget& window, const char* name) {
    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // save() does not create directories, so the folder has to exist first; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(QStringLiteral(OUTPUT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(OUTPUT_DIR "/") + QLatin1String(name)));
    return image;
}

// The pixels of `area` (window points) that differ from `background` by more than a little.
int drawnPixels(const QImage& image, const QRect& area, int windowWidth, const QColor& background) {
    const QRect inPicture = cofferixtest::scaledToPicture(area, image, windowWidth);
    int drawn = 0;
    for (int y = inPicture.top(); y <= inPicture.bottom(); ++y) {
        for (int x = inPicture.left(); x <= inPicture.right(); ++x) {
            // Rounding or a widget that reaches past the window can put the area partly outside
            // the picture, where pixelColor has no valid colour to return.
            if (!image.rect().contains(x, y)) {
                continue;
            }
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Against a background of (30, 29, 43), a pixel of (38,
            // 37, 51) differs by 8 + 8 + 8 = 24 and is not counted, while (39, 37, 51) differs by
            // 25 and is.
            drawn += std::abs(c.red() - background.red()) +
                         std::abs(c.green() - background.green()) +
                         std::abs(c.blue() - background.blue()) >
                     24;
        }
    }
    return drawn;
}

// mapTo needs `window` to be an ancestor of `widget`; the result is in window points, not picture
// pixels.
QRect areaIn(const QWidget* widget, const QWidget& window) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

TEST(SyncViewsScreenshot, ThePopoversSyncingRow) {
    TrayPopoverCollaborators collaborators;
    collaborators.access = [] { return TrayAccess{true, true}; };
    TrayBarPopoverController controller(collaborators);
    TrayPopoverWindow window(controller);
    controller.update(TrayState::sync(TraySyncState::syncing()));
    // The size is read after update(), when the controller already holds the syncing state.
    window.setContentSize(QSizeF(controller.contentWidth(), controller.contentHeight()));
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // The cast gives null if the first row is of another kind, and the assertion below then stops
    // the test before the row is used.
    auto* row = qobject_cast<SyncStateCell*>(window.rowsView()->layout()->itemAt(0)->widget());
    ASSERT_NE(row, nullptr);
    // The cell starts spinning with its first paint, so this holds only after the window has been
    // exposed and its events processed.
    EXPECT_TRUE(row->isAnimationRunning());

    const QImage image = pictureOf(window, "tray-sync-row.png");
    EXPECT_FALSE(cofferixtest::isOneColour(image));
    const QRect title =
        cofferixtest::scaledToPicture(areaIn(row->titleLabel(), window), image, window.width());
    EXPECT_GE(cofferixtest::brightPixels(image, title, 120), 20);
    // The background is sampled from the picture itself, at the top right corner of the title,
    // which the text is expected to leave free. Anything in the icon's area that differs from it
    // counts as drawn.
    EXPECT_GT(drawnPixels(image, areaIn(row->imageView(), window), window.width(),
                          image.pixelColor(title.right(), title.top())),
              0);
}

// The id is built from the path, so files with different paths get different ids: "photo.jpg"
// becomes "id-photo.jpg".
CXCoreSyncFileResult failed(const char* path, CXCoreErrorType type) {
    return {QStringLiteral("id-") + QLatin1String(path), QLatin1String(path),
            CXCoreError::executionError({type, QStringLiteral("core says no")}),
            CXCoreSyncFileOperation::upload};
}

TEST(SyncViewsScreenshot, TheFailedFilesPanelOverAMainWindow) {
    QMainWindow main;
    main.resize(760, 560);
    main.setAutoFillBackground(true);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    FilesStatusPanelViewController panel(nullptr, &main);
    // Two files share one error type and the third has another, which is what makes two groups out
    // of three files below.
    panel.configure(QStringLiteral("Some files could not be synced"),
                    QStringLiteral("3 files failed to sync."), QStringLiteral("Try again"),
                    QStringLiteral("Cancel"),
                    {failed("notes/plan.txt", CXCoreErrorType::cxSyncFailedToMigrateJournal),
                     failed("notes/route.txt", CXCoreErrorType::cxSyncFailedToMigrateJournal),
                     failed("photo.jpg", CXCoreErrorType::cxSyncNoWritePermission)});
    // Expanded before opening, so the picture shows the files as well as their group rows.
    panel.filesListView()->outlineView()->expandAll();
    panel.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();

    const QImage image = pictureOf(panel, "files-status-panel.png");
    EXPECT_FALSE(cofferixtest::isOneColour(image));
    // One pixel just inside the corner, away from the panel's contents, has to match the palette
    // colour exactly.
    EXPECT_EQ(image.pixelColor(
                  cofferixtest::scaledToPicture(QRect(3, 3, 1, 1), image, panel.width()).topLeft()),
              uikit::Palette::panelBackground());
    const QRect title =
        cofferixtest::scaledToPicture(areaIn(panel.titleLabel(), panel), image, panel.width());
    EXPECT_GE(cofferixtest::brightPixels(image, title, 120), 20);
    // rowCount() without a parent index counts top-level rows, so this is the number of groups and
    // not of files.
    EXPECT_EQ(panel.filesListView()->model().rowCount(), 2) << "two groups";
    EXPECT_GT(drawnPixels(image, areaIn(panel.filesListView(), panel), panel.width(),
                          uikit::Palette::panelBackground()),
              0);
}

TEST(SyncViewsScreenshot, AStripOfSyncStateButtonsAndAnActivityView) {
    QWidget window;
    const QColor background(30, 29, 43);
    // The window paints a known colour itself, so drawnPixels can compare with `background`
    // instead of the platform's default.
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, background);
    window.setPalette(colours);
    window.resize(300, 60);

    using Case = SyncState::Case;
    struct Shown {
        Case state;
        int progress;
    };
    std::vector<QWidget*> shown;
    int x = 16;
    // The six buttons stand 34 points apart at x = 16, 50, 84, 118, 152 and 186, which leaves x at
    // 220 for the activity view. Its right edge at 238 still fits the 300-point window.
    for (const Shown& s :
         {Shown{Case::failed, 5}, Shown{Case::offline, 5}, Shown{Case::offloaded, 5},
          Shown{Case::mixed, 5}, Shown{Case::syncing, 50}, Shown{Case::pending, 5}}) {
        auto* button = new LockerSyncStateButton(&window);
        button->setGeometry(x, 20, 18, 18);
        button->setState(SyncState(s.state), s.progress, false);
        shown.push_back(button);
        x += 34;
    }
    auto* activity = new LockerActivityAccessoryView(QRect(x, 20, 18, 18), &window);
    // A first-version locker is needed here, because the accessory view hides its button for later
    // versions.
    auto info = std::make_shared<LockerActivityModel>(QStringLiteral("id"), QString(),
                                                      ConfigVersion::v1, nullptr);
    activity->configure(
        {info, QStringLiteral("lockers-migration-leftsidebar-locker-warning-icon")});
    // Set again after configure(), so the place in the strip does not depend on what configuring
    // does to the geometry.
    activity->move(x, 20);
    shown.push_back(activity);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const QImage image = pictureOf(window, "sync-buttons.png");
    EXPECT_FALSE(cofferixtest::isOneColour(image));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i]->isVisible()) << i;
        // isVisible() stays true for a button whose icon failed to load, so some pixels must also
        // differ from the background.
        EXPECT_GE(drawnPixels(image, shown[i]->geometry(), window.width(), background), 10)
            << "button " << i << " shows only the background";
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of the arguments. The tests run inside
    // the callback, while the private display exists, and their result is handed back through it.
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
