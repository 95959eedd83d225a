/*
 * Exercises LockerFilesCopier on mounted lockers, with recording doubles in place of the loader,
 * the dialogs and the app settings. Each fixture test writes plain source files, builds a copier
 * for one locker and starts it with a state change, either called by hand or delivered by the
 * locker it listens to. Results arrive through the main queue, so a test runs or drains that queue
 * before it checks the completions, the doubles and the files on disk. The last test does without
 * the fixture and uses a runtime harness whose mount fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ActionsDoubles.h"
#include "ShellFakes.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/actions/LockerFilesCopier.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/runtime/Locker.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/RuntimeHarness.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using lockerstest::LockerFolders;

class LockerFilesCopierTest : public browsertest::MountedLockers {
protected:
    // Both checks are needed because a skip or a fatal failure inside a called function returns
    // from that function only. Without them this body would go on and the tests would index into
    // lockers that were not mounted.
    void SetUp() override {
        MountedLockers::SetUp();
        if (IsSkipped()) {
            return;
        }
        mountLockers(2);
        ASSERT_FALSE(HasFatalFailure());
        plain = plainFolder("plain");
    }

    // Creates the missing parent folders too, so a name may be a path such as
    // "deep/x/y/inner.locker/config". The content repeats the name, which lets a test tell which
    // source a copied file came from.
    QUrl source(const std::string& name) {
        const fs::path path = plain / name;
        fs::create_directories(path.parent_path());
        LockerFolders::writeFile(QString::fromStdString(path.string()),
                                 QByteArray::fromStdString("bytes of " + name));
        return fileUrl(path);
    }

    // Only builds the copier; nothing is copied until it is told of a state change. An empty
    // `move` leaves the choice to the question, while false copies without asking. The add-files
    // source goes along with a user action and is left out for onboarding.
    std::shared_ptr<LockerFilesCopier> copier(
        std::size_t locker, const QList<QUrl>& urls, std::optional<bool> move,
        FileCopierTrigger trigger = FileCopierTrigger::userAction) {
        return LockerFilesCopier::create(
            mounted.at(locker)->containerURL(), urls, move, trigger,
            trigger == FileCopierTrigger::userAction ? std::optional(AddFilesSource::convert)
                                                     : std::nullopt,
            [this](QList<QUrl> copied, std::optional<LockerType> type) {
                // Writes into the fixture, so the fixture has to outlive the run. Tests hold the
                // copier in a local variable, which goes first.
                completions.push_back({copied, type});
            },
            {.addFilesHandler = AddFilesHandler::create(nullptr, false, std::nullopt,
                                                        {dialogs, nullptr, nullptr, &log.logger()}),
             .loaderPresenter = loader,
             .appSettingsService = appSettings,
             .dialogs = dialogs,
             .logger = &log.logger()});
    }

    // Returns false after 30 seconds without enough completions. The count is a minimum, and the
    // drain afterwards lets a surplus completion arrive, so that a later check for exactly one can
    // catch it.
    bool waitForCompletions(std::size_t count) {
        const bool reached = dispatch::testing::runMainUntil(
            [&] { return completions.size() >= count; }, std::chrono::seconds(30));
        dispatch::testing::drainMainQueue();
        return reached;
    }

    // Waits for the removal question, checks its text and presses the button: 0 moves, 1 copies. A
    // failed assertion leaves only this helper, so the calling test still continues to its own
    // checks.
    void answer(int button) {
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !dialogs->questions.empty(); },
                                                    std::chrono::seconds(30)));
        EXPECT_EQ(dialogs->questions.front().question.message,
                  uikit::localizedString("confirm_original_removal_message"));
        EXPECT_FALSE(dialogs->questions.front().question.checkBoxTitle);
        dialogs->answer({.button = button});
    }

    // One call of the copier's completion handler: the copied URLs and the type of the locker they
    // went to.
    struct Completion {
        QList<QUrl> urls;
        std::optional<LockerType> type;
    };

    fs::path plain;
    std::vector<Completion> completions;
    // The doubles are shared with the copier, so tests read here what it did to them.
    std::shared_ptr<actionstest::RecordingLoader> loader =
        std::make_shared<actionstest::RecordingLoader>();
    std::shared_ptr<actionstest::CountingAppSettings> appSettings =
        std::make_shared<actionstest::CountingAppSettings>();
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
};

TEST_F(LockerFilesCopierTest, RunsOnceWhenItsOwnLockerMounts) {
    const QList<QUrl> urls{source("one.txt")};
    // With `move` set to false no question comes up, so the run can finish unattended.
    const auto waiting = copier(1, urls, false);
    mounted[1]->addStateListener(waiting);

    // Locker 0 is mounted, so the state alone would be enough to start a run; the copier has to
    // compare the locker as well.
    waiting->stateChanged(*mounted[0]);
    mounted[1]->unmount(false);
    ASSERT_TRUE(waitFor(mounted[1], LockerState::unmounted));
    // Lets a run started by mistake reach the completions before they are expected to be empty.
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(completions.empty()) << "another locker, unmounting and unmounted wait on";

    mounted[1]->prepareAndMount(
        key, [] {}, [](const rx::Error&) {});
    ASSERT_TRUE(waitForCompletions(1));
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].urls, urls);
    EXPECT_EQ(completions[0].type, LockerType::local);
    EXPECT_EQ(LockerFolders::readFile(QString::fromStdString((mountPoint(1) / "one.txt").string())),
              "bytes of one.txt");
    ASSERT_EQ(loader->delayed.size(), 1u);
    EXPECT_EQ(loader->delayed[0].destination, mounted[1]->mountedURL());
    EXPECT_EQ(loader->hidden, 1);
    EXPECT_EQ(appSettings->marked, 1);

    // A second mount cycle while `waiting` is still alive: a copier still among the listeners
    // would copy again and add a second completion.
    mounted[1]->unmount(false);
    ASSERT_TRUE(waitFor(mounted[1], LockerState::unmounted));
    mounted[1]->prepareAndMount(
        key, [] {}, [](const rx::Error&) {});
    ASSERT_TRUE(waitFor(mounted[1], LockerState::mounted));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(completions.size(), 1u) << "the copier left the listeners with its run";
}

TEST_F(LockerFilesCopierTest, TheAnswerDecidesWhetherTheSourcesGo) {
    struct Case {
        const char* title;
        int button;
        // Deletes the second source between the start of the run and the answer.
        bool vanishAfterQuestion;
        bool sourcesRemoved;
    };
    const Case cases[] = {
        {"move", 0, false, true},
        {"copy", 1, false, false},
        {"move with a source gone meanwhile", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Completions from the previous case would satisfy waitForCompletions at once. The title
        // in the file names likewise keeps the cases apart inside the one locker.
        completions.clear();
        const std::string name(c.title);
        const QList<QUrl> urls{source(name + " a"), source(name + " b")};
        const auto run = copier(0, urls, std::nullopt);
        run->stateChanged(*mounted[0]);
        if (c.vanishAfterQuestion) {
            fs::remove(localPath(urls[1]));
        }
        answer(c.button);
        ASSERT_TRUE(waitForCompletions(1));
        // Removal of the sources may follow the completion, so it gets its own wait. For "move"
        // this waits until the first source is gone; where sources stay, the condition already
        // holds and the wait ends immediately. The result is ignored because the expectations
        // below report a timeout.
        dispatch::testing::runMainUntil(
            [&] { return fs::exists(localPath(urls[0])) != c.sourcesRemoved; },
            std::chrono::seconds(30));
        EXPECT_EQ(fs::exists(localPath(urls[0])), !c.sourcesRemoved);
        // In the third case this file is gone because the test deleted it, while the first source
        // must survive: one missing source stops the removal of the others.
        EXPECT_EQ(fs::exists(localPath(urls[1])), !c.sourcesRemoved && !c.vanishAfterQuestion);
        EXPECT_TRUE(fs::exists(mountPoint(0) / (name + " a")));
        if (c.vanishAfterQuestion) {
            ASSERT_EQ(dialogs->questions.size(), 0u) << "the copy's error is the caller's to show";
        }
    }
    // The log spans all three cases, so a count of one means that only the plain move deleted its
    // sources.
    EXPECT_EQ(logged("Action type - delete, succeeded urls count - 2, selected urls count - 2"),
              1u);
}

TEST_F(LockerFilesCopierTest, LockersAndApplicationsAreRefusedBeforeAnyCopy) {
    struct Case {
        const char* title;
        // Paths below the plain folder. Their first part equals the title, which is the folder
        // handed to the copier.
        std::vector<std::string> files;
        CommonError refusal;
    };
    // "deep" hides a locker three folders down. "both" holds an application and a locker, and the
    // refusal for the locker takes precedence.
    const Case cases[] = {
        {"deep", {"deep/x/y/inner.locker/config"}, CommonError::lockerInLockerUnsupported()},
        {"both",
         {"both/p.app/run", "both/q.locker/config"},
         CommonError::lockerInLockerUnsupported()},
        {"app", {"app/p.app/run"}, CommonError::appInLockerUnsupported()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The alerts are never answered here, so the one from the previous case has to be dropped
        // before counting.
        dialogs->questions.clear();
        for (const std::string& file : c.files) {
            source(file);
        }
        // Passes only the top folder, so the copier has to look inside it to find what it refuses.
        const auto run = copier(0, {fileUrl(plain / c.title)}, false);
        run->stateChanged(*mounted[0]);
        dispatch::testing::drainMainQueue();
        ASSERT_EQ(dialogs->questions.size(), 1u);
        const DialogPresenter::Question& alert = dialogs->questions[0].question;
        EXPECT_EQ(alert.message, uikit::localizedString("file_type_not_supported"));
        EXPECT_EQ(alert.informativeText, c.refusal.errorDescription());
        EXPECT_EQ(alert.buttons, QStringList{uikit::localizedString("close")});
        EXPECT_EQ(alert.style, DialogPresenter::Question::Style::informational);
        EXPECT_FALSE(fs::exists(mountPoint(0) / c.title));
    }
    // Checked after all cases: a refused run neither shows the loader nor calls the completion
    // handler.
    EXPECT_TRUE(loader->delayed.empty());
    EXPECT_TRUE(completions.empty());
}

TEST_F(LockerFilesCopierTest, OnboardingNeverAsksRemovesOrMarksAFileAdded) {
    const QList<QUrl> urls{source("Guide.pdf"), source("Welcome.mp4")};
    const auto run = copier(0, urls, false, FileCopierTrigger::onboarding);
    run->stateChanged(*mounted[0]);
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_TRUE(dialogs->questions.empty());
    // A user's copy marks a file as added, as the first test expects; onboarding must not.
    EXPECT_EQ(appSettings->marked, 0);
    EXPECT_TRUE(fs::exists(plain / "Guide.pdf"));
    EXPECT_TRUE(fs::exists(mountPoint(0) / "Welcome.mp4"));
}

// The mount helper exits 1: the copier stops waiting and says the copy did not happen.
TEST(LockerFilesCopierMountFailure, ACopierWhoseLockerFailsToMountCompletesWithNothing) {
    lockerstest::RuntimeHarness h;
    h.locker = h.makeLocker(h.folder);
    auto dialogs = std::make_shared<testing::RecordingDialogPresenter>();
    auto loader = std::make_shared<actionstest::RecordingLoader>();
    std::vector<std::pair<QList<QUrl>, std::optional<LockerType>>> completions;
    // `move` is empty, so a run that got as far as copying would ask first. The absence of
    // questions below therefore shows that it stopped earlier.
    const auto waiting = LockerFilesCopier::create(
        h.folder, {QUrl::fromLocalFile(h.scratch.path())}, std::nullopt,
        FileCopierTrigger::userAction, AddFilesSource::convert,
        [&](QList<QUrl> urls, std::optional<LockerType> type) {
            completions.emplace_back(urls, type);
        },
        {.addFilesHandler = AddFilesHandler::create(nullptr, false, std::nullopt, {dialogs}),
         .loaderPresenter = loader,
         .dialogs = dialogs});
    h.locker->addStateListener(h.listener);
    h.locker->addStateListener(waiting);
    h.startMount();
    // The helper must have been called before the test can end it with a failing exit code.
    ASSERT_TRUE(h.waitForMountCall(1));
    h.finish(1);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !completions.empty(); },
                                                std::chrono::seconds(30)));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.locker->state(), LockerState::unmounted);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].first.isEmpty());
    EXPECT_FALSE(completions[0].second);
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_TRUE(loader->delayed.empty());
}

}  // namespace
}  // namespace cofferix
