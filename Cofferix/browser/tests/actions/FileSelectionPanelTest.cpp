/*
 * Checks how a panel configuration turns into a dialog request, what the selection handler
 * answers, and whether the chosen files are passed on for grouping. No real dialog opens: the
 * presenter records each request, and the test plays the user by calling its callback. Selection
 * tests use a runtime harness, while the check that files lie in lockers needs real mounts and has
 * its own fixture.
 */
#include <gtest/gtest.h>

#include "LocalUrls.h"
#include "ShellFakes.h"
#include "analytics/FilesGrouping.h"
#include "browser/actions/AddFilesToLockerSourceCheckService.h"
#include "browser/actions/FileSelectionFromPanelHandler.h"
#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "lockers/testing/RuntimeHarness.h"

namespace cofferix {
namespace {

using actionstest::localUrl;

// Keeps the lists it is asked to group; never answers.
class RecordingGrouping final : public FilesGrouping {
public:
    void groupFilesByExtensions(const QList<QUrl>& urls,
                                std::function<void(FilesGroupingResult)>) override {
        // The completion is dropped on purpose: since the chosen files still reach the caller, a
        // selection cannot be waiting for the grouping to end.
        asked.push_back(urls);
    }
    std::vector<QList<QUrl>> asked;
};

// Differs from the default configuration in each point the tests compare: folders only, a separate
// window, and locker folders disabled.
class LockerRulePanel final : public PanelConfiguration {
public:
    std::optional<QUrl> directoryURL() const override { return std::nullopt; }
    PanelType type() const override { return PanelType::separateWindow; }
    bool canChooseFiles() const override { return false; }
    bool canChooseDirectories() const override { return true; }
    bool shouldDisableLockerFiles() const override { return true; }
};

class FileSelectionPanelTest : public ::testing::Test {
protected:
    std::shared_ptr<FileSelectionFromPanelHandler> make(
        std::shared_ptr<const PanelConfiguration> configuration =
            std::make_shared<DefaultPanelConfiguration>()) {
        // The last two entries are functions that read the fixture's fields when called, so a test
        // can change those fields even after the handler exists.
        return FileSelectionFromPanelHandler::create(
            std::move(configuration), AddFilesSource::addButton,
            {dialogs, grouping, [this] { return presented; }, [this] { return activeWindow; }});
    }
    // Selects and waits for the one answer of the panel.
    std::vector<std::optional<QList<QUrl>>> select(FileSelectionFromPanelHandler& handler) {
        std::vector<std::optional<QList<QUrl>>> answers;
        // Returns just the answers given before selectFiles() comes back. The callback refers to
        // the local list, so tests that answer the panel later keep a list of their own.
        handler.selectFiles([&](std::optional<QList<QUrl>> urls) { answers.push_back(urls); });
        return answers;
    }

    lockerstest::RuntimeHarness harness;
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    std::shared_ptr<RecordingGrouping> grouping = std::make_shared<RecordingGrouping>();
    // Built from the harness by a member initializer, so the harness must stay declared above it.
    std::shared_ptr<Locker> presented = harness.makeLocker(harness.folder);
    bool activeWindow = true;
};

TEST_F(FileSelectionPanelTest, AModalPanelWithoutAnActiveWindowAnswersNoneAtOnce) {
    activeWindow = false;
    const auto handler = make();
    const auto answers = select(*handler);
    // One answer holding no value is not the same as no answer: the caller must hear back even
    // when the panel cannot be shown.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_TRUE(dialogs->choices.empty());
}

TEST_F(FileSelectionPanelTest, CancelAnswersNoneAndTracksNothing) {
    const auto handler = make();
    std::vector<std::optional<QList<QUrl>>> answers;
    handler->selectFiles([&](std::optional<QList<QUrl>> urls) { answers.push_back(urls); });
    ASSERT_EQ(dialogs->choices.size(), 1u);
    // An empty list of paths stands for cancelling, even with a folder given. It must reach the
    // caller as no value and not as an empty selection.
    dialogs->choices[0].onChosen({{}, QStringLiteral("/home/u")});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_TRUE(grouping->asked.empty());
}

TEST_F(FileSelectionPanelTest, ChosenFilesAreTrackedAsAnIntentThenHandedOnInOrder) {
    const auto handler = make();
    const DialogPresenter::ChoiceRequest& request = handler->openPanel;
    EXPECT_EQ(request.items, DialogPresenter::ChoiceRequest::Items::filesAndFolders);
    EXPECT_FALSE(request.separateWindow);
    EXPECT_EQ(request.lockerFolders, DialogPresenter::ChoiceRequest::LockerFolders::selectable);
    // Without a documents folder both sides are compared through an empty URL, whose local path is
    // an empty string, so the check holds on such a machine too.
    EXPECT_EQ(request.directory, getDocumentsDirectoryURL().value_or(QUrl()).toLocalFile());

    std::vector<std::optional<QList<QUrl>>> answers;
    handler->selectFiles([&](std::optional<QList<QUrl>> urls) { answers.push_back(urls); });
    ASSERT_EQ(dialogs->choices.size(), 1u);
    EXPECT_EQ(dialogs->choices[0].request.directory, request.directory);
    // The paths are deliberately not in alphabetical order, so sorting on the way would be
    // noticed, and the space in the folder name tests the conversion to a URL.
    dialogs->choices[0].onChosen(
        {{QStringLiteral("/home/u/b.txt"), QStringLiteral("/home/u/a folder")}, "/home/u"});
    const QList<QUrl> expected = {localUrl("/home/u/b.txt"), localUrl("/home/u/a folder")};
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], expected);
    EXPECT_EQ(grouping->asked, std::vector<QList<QUrl>>{expected});
}

TEST_F(FileSelectionPanelTest, AReleasedHandlerIsNotCalledBack) {
    auto handler = make();
    int answers = 0;
    handler->selectFiles([&](std::optional<QList<QUrl>>) { ++answers; });
    // Drops the test's only reference while the panel is still open. The recorded callback
    // outlives the handler, and calling it must do nothing.
    handler.reset();
    dialogs->choices[0].onChosen({{QStringLiteral("/home/u/b.txt")}, "/home/u"});
    EXPECT_EQ(answers, 0);
}

TEST_F(FileSelectionPanelTest, TheLockerRuleDisablesExactlyTheLockerExtension) {
    const auto handler = make(std::make_shared<LockerRulePanel>());
    EXPECT_EQ(handler->openPanel.items, DialogPresenter::ChoiceRequest::Items::folders);
    EXPECT_TRUE(handler->openPanel.separateWindow);
    EXPECT_EQ(handler->openPanel.lockerFolders,
              DialogPresenter::ChoiceRequest::LockerFolders::disabled);
    // Only the exact lower-case extension is disabled. A trailing slash makes no difference, while
    // "a.LOCKER", "a.lockers" and a plain "locker" without a dot stay enabled.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"/home/u/a.locker", false}, {"/home/u/a.locker/", false}, {"/home/u/a.LOCKER", true},
        {"/home/u/a.lockers", true}, {"/home/u/locker", true},     {"/home/u/a.txt", true}};
    for (const auto& [path, enabled] : cases) {
        EXPECT_EQ(FileSelectionFromPanelHandler::shouldEnableURL(localUrl(path)), enabled) << path;
    }
}

class SourceCheckTest : public browsertest::MountedLockers {};

TEST_F(SourceCheckTest, EveryFileMustLieInAMountedLocker) {
    mountLockers(2);
    ASSERT_FALSE(HasFatalFailure());
    const AddFilesToLockerSourceCheckService check;
    const QUrl inA = fileUrl(mountPoint(0) / "f.txt");
    const QUrl inB = fileUrl(mountPoint(1) / "docs" / "g.txt");
    const QUrl outside = fileUrl(plainFolder("plain") / "h.txt");
    // The name alone looks like a locker, but nothing is mounted there, so a file inside must not
    // count.
    const QUrl unmounted = fileUrl(plainFolder("x.locker") / "i.txt");
    // With no files there is none that breaks the rule, so the answer is true; callers that need
    // at least one file must check that themselves.
    EXPECT_TRUE(check.allFilesAreInLockers({}));
    EXPECT_TRUE(check.allFilesAreInLockers({inA, inB}));
    // One file outside is enough to fail the whole list.
    EXPECT_FALSE(check.allFilesAreInLockers({inA, outside}));
    EXPECT_FALSE(check.allFilesAreInLockers({unmounted}));
}

}  // namespace
}  // namespace cofferix
