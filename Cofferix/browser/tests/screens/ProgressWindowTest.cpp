/*
 * Checks the progress window of a copy, from the delay before it opens to its closing. Most cases
 * put the main loop on a fake clock and step it, so the one-second delay is tested to the
 * millisecond. Others check the title and progress texts, or build the view alone and wait for its
 * byte count. The last case runs a real copy into a mounted locker, where a relay joins the window
 * to the copy: bytes go one way and the cancel goes the other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <future>

#include "browser/actions/ProgressRelay.h"
#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "browser/screens/LoaderPresenter.h"
#include "browser/screens/LoaderViewController.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "common/text/TextFunctions.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace cofferix {
namespace {

using namespace std::chrono_literals;

QUrl item(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

// Top-level loader windows on screen.
int shownLoaderWindows() {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Adds 1 or 0 for each window. Visibility is asked for because topLevelWidgets lists
        // hidden windows too.
        shown += window->objectName() == QStringLiteral("loaderWindow") && window->isVisible();
    }
    return shown;
}

class ProgressWindowTest : public ::testing::Test {
protected:
    // Declared before the scope that refers to it, and so destroyed after it. The delayed shows
    // come due only when a case advances this clock.
    dispatch::testing::FakeClock clock;
    dispatch::testing::MainClockScope scope{clock};
    const LoaderDTO dto{{item("/home/u/a.txt")}, item("/box"), LoaderActionType::encrypt};
};

TEST_F(ProgressWindowTest, ACopyEndingWithinTheDelayNeverShowsTheWindow) {
    LoaderPresenter presenter;
    presenter.showLoaderAfterDelay(dto, {}, {});
    clock.advance(500ms);
    presenter.hideLoader();
    // Passes the moment at which the show was due, so a timer that outlived the hide would open
    // the window here.
    clock.advance(2s);
    EXPECT_FALSE(presenter.isLoaderPresented());
    EXPECT_EQ(presenter.window(), nullptr);
    EXPECT_EQ(shownLoaderWindows(), 0);
}

TEST_F(ProgressWindowTest, TwoDelayedShowsAndOneHideNeverShowTheWindow) {
    LoaderPresenter presenter;
    presenter.showLoaderAfterDelay(dto, {}, {});
    clock.advance(300ms);
    presenter.showLoaderAfterDelay(dto, {}, {});
    // The shows are due at 1000 ms and 1300 ms, and this one hide at 300 ms has to stop both. The
    // advance that follows ends at 3300 ms, beyond either.
    presenter.hideLoader();
    clock.advance(3s);
    EXPECT_FALSE(presenter.isLoaderPresented());
    EXPECT_EQ(shownLoaderWindows(), 0);
}

TEST_F(ProgressWindowTest, ADelayedShowOpensAfterASecondAndHideClosesIt) {
    LoaderPresenter presenter;
    presenter.showLoaderAfterDelay(dto, {}, {});
    clock.advance(999ms);
    EXPECT_FALSE(presenter.isLoaderPresented());
    // Reaches exactly 1000 ms; at 999 ms the window must still be closed.
    clock.advance(1ms);
    ASSERT_TRUE(presenter.isLoaderPresented());
    ASSERT_NE(presenter.window(), nullptr);
    EXPECT_TRUE(presenter.window()->isVisible());
    EXPECT_FALSE(presenter.window()->closeWithEscEnabled());
    EXPECT_EQ(presenter.window()->minimumSize(), QSize(840, 540));
    presenter.hideLoader();
    EXPECT_FALSE(presenter.isLoaderPresented());
    EXPECT_EQ(shownLoaderWindows(), 0);
}

TEST_F(ProgressWindowTest, TitlesNameTheFileOrTheCount) {
    const QList<QUrl> three = {item("/a"), item("/b"), item("/c")};
    // One item is named without its folder, "a.txt" for /home/u/a.txt, and several are given as a
    // number. Encrypting and decrypting use different strings.
    EXPECT_EQ(
        LoaderViewController::titleText(dto),
        uikit::formatLocalized(uikit::localizedString("loader_text_copy_one_item"), {"a.txt"}));
    EXPECT_EQ(LoaderViewController::titleText({three, item("/box"), LoaderActionType::encrypt}),
              uikit::formatLocalized(uikit::localizedString("loader_text_copy_items"), {"3"}));
    EXPECT_EQ(
        LoaderViewController::titleText(
            {{item("/box/r.pdf")}, item("/out"), LoaderActionType::decrypt}),
        uikit::formatLocalized(uikit::localizedString("loader_text_copy_decrypt_one"), {"r.pdf"}));
    EXPECT_EQ(LoaderViewController::titleText({three, item("/out"), LoaderActionType::decrypt}),
              uikit::formatLocalized(uikit::localizedString("loader_text_decrypt_items"), {"3"}));
    // With no items there is neither a name nor a count, so the title is empty.
    EXPECT_TRUE(
        LoaderViewController::titleText({{}, item("/box"), LoaderActionType::encrypt}).isEmpty());
}

TEST_F(ProgressWindowTest, TheProgressLineShowsBytesTotalAndWholePercent) {
    // Sizes use units of 1024: 524288 / 1024 is 512 KB, and 2097152 / 1048576 is 2 MB. The first
    // is a quarter of the second, hence the 25% below.
    EXPECT_EQ(formatFileSize(524288), QStringLiteral("512 KB"));
    EXPECT_EQ(formatFileSize(2097152), QStringLiteral("2 MB"));
    EXPECT_EQ(LoaderViewController::progressText(524288, 2097152),
              uikit::formatLocalized(uikit::localizedString("loader_text_completion_status"),
                                     {"512 KB", "2 MB", "25%"}));
    // A total of 0 means that nothing has been counted yet. It gives the estimating text, as no
    // percentage can be worked out from it.
    EXPECT_EQ(LoaderViewController::progressText(1000, 0),
              uikit::localizedString("loader_text_completion_estimating"));
}

TEST_F(ProgressWindowTest, EstimatingUntilCountedAndACancelButtonOnlyWithACancel) {
    lockerstest::LockerFolders folders;
    const QString file = folders.root() + QStringLiteral("/f.bin");
    // A real file, because the view's maximum is the size it finds on the disk.
    lockerstest::LockerFolders::writeFile(file, QByteArray(4096, 'f'));
    LoaderPresenting::ProgressSink sink;
    LoaderViewController view(
        {{QUrl::fromLocalFile(file)}, item("/box"), LoaderActionType::encrypt},
        [&](LoaderPresenting::ProgressSink given) { sink = given; }, {});
    auto* subtitle = view.findChild<uikit::LockerLabel*>(QStringLiteral("subtitleLabel"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), uikit::localizedString("loader_text_completion_estimating"));
    // isHidden and not isVisible, because the view itself is never shown and isVisible would be
    // false for any child.
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isHidden());
    EXPECT_FALSE(sink);  // handed over once counted
    // The count comes in while the main loop runs, so the loop has to be turned here. The 10
    // seconds are a limit, not a fixed wait.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return view.maximum() > 0; }, 10s));
    EXPECT_EQ(view.maximum(), 4096);
    // Fatal, so the test ends here instead of calling an empty sink.
    ASSERT_TRUE(sink);
    sink(1024);
    // Moves the clock on before the label is read, so an update that waits for it has had its
    // turn.
    clock.advance(1s);
    EXPECT_EQ(subtitle->text(), LoaderViewController::progressText(1024, 4096));

    // A cancel that does nothing is still a cancel: the button depends on whether one was given,
    // not on what it does.
    LoaderViewController cancellable(dto, {}, [] {});
    EXPECT_FALSE(cancellable.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isHidden());
}

// Does not build on ProgressWindowTest, so no fake clock is installed while the real copy runs.
class ProgressWindowCopyTest : public browsertest::MountedLockers {};

TEST_F(ProgressWindowCopyTest, CancelEndsTheCopyAtItsNextChunkAndTheWindowClosesWhenItReports) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path source = plainFolder("plain") / "big.bin";
    // 8 MiB, so that the file does not fit in one chunk and there is a later chunk at which the
    // copy can stop.
    lockerstest::LockerFolders::writeFile(QString::fromStdString(source.string()),
                                          QByteArray(8 * 1024 * 1024, 'b'));
    const LoaderDTO copying{{fileUrl(source)}, fileUrl(mountPoint(0)), LoaderActionType::encrypt};
    LoaderPresenter presenter;
    // Shared, because the copy's callbacks hold it as well as this test.
    const auto relay = std::make_shared<ProgressRelay>();
    presenter.showLoader(copying, relay->onProgress(), relay->onCancel());
    ASSERT_NE(presenter.window(), nullptr);
    auto* cancel = presenter.window()->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);

    // The copy waits after its first chunk until the cancel is pressed.
    std::atomic<double> reported{0};
    std::promise<void> paused;
    std::promise<void> pressed;
    // A shared future can be copied, and so can the lambda that captures it by value.
    std::shared_future<void> pressedSignal = pressed.get_future().share();
    std::atomic<bool> waited{false};
    std::optional<FileOperationResult> result;
    copyItemsInBackground(
        {fileUrl(source)}, fileUrl(mountPoint(0)),
        [relay, &reported](double bytes) {
            reported.store(bytes);
            relay->report(bytes);
        },
        [&, pressedSignal] {
            // Lets the checks before the first reported bytes pass. The exchange makes the pause
            // happen once, since setting the promise a second time would throw.
            if (reported.load() > 0 && !waited.exchange(true)) {
                paused.set_value();
                pressedSignal.wait();
            }
            // Asked after the wait, so this same check already sees the cancel that was pressed
            // meanwhile.
            return relay->shouldCancel();
        },
        false,
        [&](const FileOperationResult& done) {
            result = done;
            presenter.hideLoader();
        });
    // Can be taken after the copy has started: the promise keeps its state even if it was set
    // already.
    std::future<void> pausedSignal = paused.get_future();
    // Polls with a wait of 0 seconds, so the main loop keeps running instead of blocking on the
    // future.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return pausedSignal.wait_for(0s) == std::future_status::ready; }, 30s));
    cancel->click();
    EXPECT_TRUE(presenter.isLoaderPresented());  // until the copy reports
    // Only after the click, so the copy cannot go on before the cancel is in place.
    pressed.set_value();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }, 30s));
    const auto error = rx::errorAs<CommonError>(result->error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CommonError::Case::copyCanceled);
    // The part copied so far stays in the locker. file_size throws for a missing file, so the
    // check needs that part to be there as well as to be short.
    EXPECT_LT(std::filesystem::file_size(mountPoint(0) / "big.bin"), 8u * 1024 * 1024);
    EXPECT_FALSE(presenter.isLoaderPresented());
    EXPECT_EQ(shownLoaderWindows(), 0);
}

}  // namespace
}  // namespace cofferix
