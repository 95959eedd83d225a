// The main window on a private Xvfb with the toolbar's backdrop and view-options control, beside
// the icon-size row of the Preferences window. The picture is saved as view-controls.png in this
// test's output folder and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "ShellFakes.h"
#include "api/testing/RecordingDoubles.h"
#include "browser/actions/ViewSwitchHandler.h"
#include "browser/resources/BrowserResources.h"
#include "browser/screens/IconSizeSliderView.h"
#include "browser/toolbar/ViewOptionsToolbarItem.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinator.h"
#include "shell/ScreenFactory.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/decor/ToolbarBackgroundView.h"
#include "uikit/lists/CellRecords.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

TEST(ViewControlsScreenshot, TheToolbarsBackdropAndControlBesideTheIconSizeRow) {
    // Declared before the settings, which write to its logger, and so destroyed after them.
    apitest::LogCapture log;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The file lies in the scratch folder, which keeps the case away from stored settings. The
    // handler, the control and the icon-size row share this one storage.
    auto settings = std::make_shared<PersistentStorage>(
        SettingsFile(scratch.path() + QStringLiteral("/settings"), log.logger()), log.logger());

    auto windows = std::make_shared<MainWindowAccessProvider>();
    auto coordinator = std::make_shared<ModalViewsCoordinator>(windows);
    MainViewModel viewModel{{std::make_shared<testing::FakeAccountState>()}};
    ScreenFactory screens;
    MainWindow main{viewModel, coordinator, screens};
    main.resize(900, 600);

    ViewSwitchHandler handler({.settings = settings,
                               .trackCurrentLockerEvent = [](EventAction, const QString&) {},
                               .trackViewModeSelection = [](ViewModeLabel, double) {}});
    // The window is given as parent and deletes the item; adding an action to a toolbar does not
    // hand over ownership. The icons come as grid, then list, which makes list segment 1.
    auto* viewOptions = new ViewOptionsToolbarItem(
        LockerToolbarItemType::viewType,
        {QIcon(QPixmap::fromImage(browserImage(QStringLiteral("viewGrid"), QSize(32, 32)))),
         QIcon(QPixmap::fromImage(browserImage(QStringLiteral("viewList"), QSize(32, 32))))},
        uikit::localizedString(QStringLiteral("grid_view_button_tooltip")),
        uikit::localizedString(QStringLiteral("list_view_button_tooltip")), handler,
        [&](const ToolbarInteractionHandlerResult& result) {
            // A result without a view type leaves the view as it is.
            if (result.viewType) {
                handler.switchTo(*result.viewType);
            }
        },
        settings, &main);
    main.toolbar()->addAction(viewOptions);

    // The row is a child of the window but lives on the stack. Being declared after the window it
    // is destroyed first and leaves the window's children; the other way round the window would
    // delete it as well.
    IconSizeSliderView row({settings, [](ViewModeLabel, double) {}}, &main);
    row.configure(uikit::IconSizeSliderCellDTO{.title = QStringLiteral("Icon size"),
                                               .buttonTitle = QStringLiteral("Default"),
                                               .height = 40});
    main.show();
    main.showToolbar();
    QTemporaryDir located;
    main.updateTitle(QUrl::fromLocalFile(located.path()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Placed by hand, as no layout holds the row: 40 below the toolbar's lower edge. The toolbar's
    // geometry is settled only once the window is shown, so this follows the wait. The row is then
    // raised above its siblings, which could cover it.
    row.setGeometry(40, main.toolbar()->geometry().bottom() + 40, 600, 48);
    row.show();
    row.raise();
    // The switch goes through the handler and not through the control, so the check of the
    // selected segment below shows that the control follows a change made elsewhere.
    handler.switchTo(ViewType::list);
    QApplication::processEvents();

    // Exactly one backdrop is expected, so a second one added by showing the toolbar would fail
    // here.
    ASSERT_EQ(main.toolbar()->findChildren<uikit::ToolbarBackgroundView*>().size(), 1);
    EXPECT_EQ(viewOptions->selectedSegment(), 1);
    const QImage image =
        main.screen()->grabWindow(main.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(OUTPUT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/view-controls.png")));
    EXPECT_FALSE(cofferixtest::isOneColour(image));
    const QWidget* label = row.titleLabel();
    // The label's rectangle is mapped to the main window because the grab holds the whole window
    // and not just the row.
    const QRect labelArea = cofferixtest::scaledToPicture(
        QRect(label->mapTo(&main, QPoint(0, 0)), label->size()), image, main.width());
    EXPECT_GT(cofferixtest::brightPixels(image, labelArea, 150), 0) << "no title text";
}

}  // namespace
}  // namespace cofferix
