// The add-files windows on a private Xvfb: the progress window while three files copy into a
// mounted locker, the name-conflict question over the main window, and the add panel in a folder
// holding a locker folder. The pictures are saved as progress-window.png, conflict-question.png
// and add-panel.png in this test's output folder and checked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>

#include "ShellFakes.h"
#include "browser/actions/ProgressRelay.h"
#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "browser/resources/BrowserResources.h"
#include "browser/screens/LoaderPresenter.h"
#include "browser/screens/LoaderViewController.h"
#include "browser/testing/MountedLockers.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "shell/ChoicePanel.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinator.h"
#include "shell/QtDialogPresenter.h"
#include "shell/ScreenFactory.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {
namespace {

using lockerstest::LockerFolders;

// Pending events are processed first, so that queued paints reach the window before the grab. The
// grab goes through the screen and the native window id, so it holds what the display shows and
// not a fresh render of the widget. RGB32 gives the pixel checks one known layout. The checks in
// here do not end the case: the image is returned even when saving it fails.
QImage picture(QWidget& window, const char* name) {
    QApplication::processEvents();
    const QImage image =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(OUTPUT_DIR);
    // Saving an image creates no folders, so the path is made first; mkpath also succeeds when the
    // folder is already there.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name)));
    EXPECT_FALSE(cofferixtest::isOneColour(image)) << name << " is one colour";
    return image;
}

// The widget's rectangle is mapped into the window's coordinates first. The window's width goes
// along with the image because a grab can hold more pixels than the window has logical units, and
// the checks need the area in the grab's pixels.
QRect areaOf(const QWidget& widget, const QWidget& window, const QImage& image) {
    return cofferixtest::scaledToPicture(QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()),
                                         image, window.width());
}

// The main window the questions open over.
struct MainWindows {
    std::shared_ptr<MainWindowAccessProvider> windows =
        std::make_shared<MainWindowAccessProvider>();
    std::shared_ptr<ModalViewsCoordinator> coordinator =
        std::make_shared<ModalViewsCoordinator>(windows);
    MainViewModel viewModel{{std::make_shared<testing::FakeAccountState>()}};
    ScreenFactory screens;
    // Declared last because it is built from the members above. Members are destroyed in reverse
    // order, so the window goes before the view model, the coordinator and the screens it was
    // given.
    MainWindow main{viewModel, coordinator, screens};
};

class ProgressWindowScreenshot : public browsertest::MountedLockers {};

// The window and the copy meet in one relay: the copy reports bytes and asks about cancelling at
// one end, the window holds the two callbacks of the other. Two promises stop the copy halfway:
// `holding` tells the case that the copy stands still, `taken` tells the copy that the picture is
// done.
TEST_F(ProgressWindowScreenshot, TheWindowWhileThreeFilesCopyShowsItsTitleBrightly) {
    mountLockers(1);
    // A fatal failure inside a helper ends only the helper, so the case has to ask for it before
    // it uses the mount.
    ASSERT_FALSE(HasFatalFailure());
    QList<QUrl> sources;
    for (const char* name : {"one.bin", "two.bin", "three.bin"}) {
        const auto path = plainFolder("plain") / name;
        // Each file holds 2097152 bytes, 6291456 for the three together.
        LockerFolders::writeFile(QString::fromStdString(path.string()),
                                 QByteArray(2 * 1024 * 1024, 'x'));
        sources << fileUrl(path);
    }
    LoaderPresenter presenter;
    const auto relay = std::make_shared<ProgressRelay>();
    presenter.showLoader({sources, fileUrl(mountPoint(0)), LoaderActionType::encrypt},
                         relay->onProgress(), relay->onCancel());
    ASSERT_NE(presenter.window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(presenter.window()));
    auto* content = presenter.window()->findChild<LoaderViewController*>();
    ASSERT_NE(content, nullptr);
    // The copy starts only once the maximum is above zero, so the progress has a range before the
    // first bytes are reported.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return content->maximum() > 0; },
                                                std::chrono::seconds(20)));

    // The copy holds after its first chunk while the picture is taken.
    std::atomic<bool> copied{false};
    // The copy's callbacks run beside the main thread, which goes on working while one of them
    // blocks, hence the atomic flags.
    std::atomic<bool> held{false};
    std::promise<void> holding;
    std::promise<void> taken;
    // A shared future can be copied into the callback; a plain one can only be moved, and the
    // callback with it.
    std::shared_future<void> takenSignal = taken.get_future().share();
    std::optional<FileOperationResult> result;
    copyItemsInBackground(
        sources, fileUrl(mountPoint(0)),
        [&, relay](double bytes) {
            // A report of zero bytes does not count as a started copy.
            copied.store(bytes > 0);
            relay->report(bytes);
        },
        [&, takenSignal] {
            // The order of the two tests matters: `held` is exchanged only after bytes were
            // copied. The exchange returns false a single time, so the promise is fulfilled once;
            // a second set_value would throw. Later calls pass straight through to the relay's
            // answer.
            if (copied.load() && !held.exchange(true)) {
                holding.set_value();
                takenSignal.wait();
            }
            return relay->shouldCancel();
        },
        false, [&](const FileOperationResult& done) { result = done; });
    // Taking the future after the copy has started loses nothing, since the promise keeps a value
    // that was set earlier.
    std::future<void> holdingSignal = holding.get_future();
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] {
            // A wait of zero seconds only polls, so the main loop goes on turning between two
            // looks.
            return holdingSignal.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        std::chrono::seconds(30)));
    // Refreshing by hand puts the held progress into the picture, whatever the window's own moment
    // for it would be.
    content->updateProgressUI();

    QWidget& window = *presenter.window();
    const QImage image = picture(window, "progress-window.png");
    auto* title = window.findChild<uikit::LockerLabel*>(QStringLiteral("titleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), LoaderViewController::titleText(content->dto()));
    // Counting only inside the title's rectangle keeps bright pixels elsewhere in the window from
    // passing for the title.
    EXPECT_GT(cofferixtest::brightPixels(image, areaOf(*title, window, image), 130), 10)
        << "the title holds no bright text";
    // This must come before the wait for the result: until then the copy blocks in its cancel
    // callback and cannot finish.
    taken.set_value();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); },
                                                std::chrono::seconds(30)));
    EXPECT_TRUE(result->succeeded());
    presenter.hideLoader();
}

TEST(AddFilesScreenshot, TheConflictQuestionOverTheMainWindow) {
    MainWindows shell;
    shell.main.resize(900, 600);
    shell.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.main));
    QtDialogPresenter presenter(shell.coordinator, shell.windows);
    DialogPresenter::Question question;
    question.message = uikit::formatLocalized(uikit::localizedString("file_already_exists"),
                                              {QStringLiteral("report.pdf")});
    question.buttons =
        QStringList{uikit::localizedString("replace_file"), uikit::localizedString("stop"),
                    uikit::localizedString("keep_both")};
    question.lastButtonAlternative = uikit::localizedString("skip");
    question.checkBoxTitle = uikit::localizedString("apply_to_all");
    std::optional<DialogPresenter::Answer> answer;
    // The call returns while the question is still open, which leaves time for the picture; the
    // answer arrives through the callback once a button is clicked.
    presenter.ask(question, [&](const DialogPresenter::Answer& given) { answer = given; });
    // Searching below the main window also proves that the question belongs to it and is not a
    // loose window.
    auto* alert = shell.main.findChild<QMessageBox*>(QStringLiteral("questionAlert"));
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));

    const QImage image = picture(*alert, "conflict-question.png");
    // This is the object name QMessageBox itself gives to the label of its text.
    auto* text = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(cofferixtest::brightPixels(image, areaOf(*text, *alert, image), 180), 20)
        << "the question holds no bright text";
    // Any button would do, as just the arrival of an answer is checked. No events are processed in
    // between, so the callback has to run within the click.
    alert->buttons().front()->click();
    ASSERT_TRUE(answer);
}

TEST(AddFilesScreenshot, TheAddPanelDrawsALockerFolderDisabled) {
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Photos")));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Work.locker")));
    LockerFolders::writeFile(folder.filePath(QStringLiteral("Notes.txt")), "notes");
    MainWindows shell;
    QtDialogPresenter presenter(shell.coordinator, shell.windows);
    DialogPresenter::ChoiceRequest request;
    request.directory = scratch.path();
    request.separateWindow = true;
    request.lockerFolders = DialogPresenter::ChoiceRequest::LockerFolders::disabled;
    std::optional<DialogPresenter::Choice> chosen;
    presenter.choose(request, [&](const DialogPresenter::Choice& choice) { chosen = choice; });
    // Asked for as a separate window, the panel is looked up among the application's top-level
    // widgets. Hidden panels are passed over.
    ChoicePanel* panel = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<ChoicePanel*>(window); shown && shown->isVisible()) {
            panel = shown;
        }
    }
    ASSERT_NE(panel, nullptr);
    panel->resize(760, 480);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The view the panel shows: its detail or its list view.
    auto* tree = panel->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    QAbstractItemView* list =
        tree && tree->isVisible()
            ? tree
            : panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Persistent indexes follow their rows if the model inserts or sorts after the wait has ended.
    std::map<QString, QPersistentModelIndex> rows;
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] {
            // The listing may arrive in parts, so the map is built anew at each look and a
            // half-filled one is dropped. Three rows are Photos, Work.locker and Notes.txt.
            rows.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                rows[index.data().toString()] = index;
            }
            return rows.size() == 3;
        },
        std::chrono::seconds(10)));
    // A selected row is drawn in highlight colours, which would spoil the comparison of
    // brightness.
    list->clearSelection();

    const QImage image = picture(*panel, "add-panel.png");
    const auto rowArea = [&](const char* name) {
        // The name only, right of the icon.
        const int icon = list->iconSize().isValid()
                             ? list->iconSize().width()
                             : list->style()->pixelMetric(QStyle::PM_SmallIconSize);
        // visualRect answers in the viewport's coordinates, hence the mapping from the viewport
        // below. Only the left edge moves: with an icon 16 wide the area starts 24 further right
        // and keeps its right edge.
        const QRect inList =
            list->visualRect(rows[QString::fromUtf8(name)]).adjusted(icon + 8, 0, 0, 0);
        return cofferixtest::scaledToPicture(
            QRect(list->viewport()->mapTo(panel, inList.topLeft()), inList.size()), image,
            panel->width());
    };
    EXPECT_GT(cofferixtest::brightPixels(image, rowArea("Photos"), 180), 10)
        << "the enabled rows hold no bright text";
    // The enabled row is the scale, so no fixed colour is needed: with Photos at 230 the locker
    // folder has to stay below 190.
    EXPECT_LT(cofferixtest::brightestGrey(image, rowArea("Work.locker")),
              cofferixtest::brightestGrey(image, rowArea("Photos")) - 40)
        << "the locker folder is drawn like the enabled rows";
    // Rejecting also counts as an outcome: the callback must have run by the time this call
    // returns.
    panel->reject();
    ASSERT_TRUE(chosen);
}

}  // namespace
}  // namespace cofferix
