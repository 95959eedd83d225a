/*
 * Runs AddFilesToContainerFlow on real files, with recorders in place of the dialogs, the loader
 * and the sync starter. The first mounted locker is the destination; sources come from a plain
 * folder or the second locker. add() starts the flow, pumps the main loop, answers the questions
 * as they appear and returns the single result. The table cases check when sources are kept or
 * removed, and the single tests after them check a failed removal, the keep mode, a cancel and
 * calls with nothing to add.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <ostream>

#include "ActionsDoubles.h"
#include "ShellFakes.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/actions/AddFilesToContainerFlow.h"
#include "browser/actions/AddFilesToLockerSourceCheckService.h"
#include "browser/actions/LoaderPresenting.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/testing/LockerFolders.h"
#include "storage/accountsettings/AppSettingsNetworkingService.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/strings/Localization.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using lockerstest::LockerFolders;

// Reports as the shown folder whatever a test puts in its fields, and counts the reloads the flow
// asks for. A forced reload fails the test.
class ShownFolder final : public AddFilesDataPresenter {
public:
    std::optional<QUrl> currentDirectory() const override { return directory; }
    std::optional<LockerState> currentLockerState() const override { return state; }
    std::shared_ptr<Locker> currentLocker() const override { return locker; }
    void reloadFiles(bool force) override {
        EXPECT_FALSE(force);
        ++reloads;
    }
    std::optional<QUrl> directory;
    std::optional<LockerState> state;
    std::shared_ptr<Locker> locker;
    int reloads = 0;
};

// Sets the scene that the tests start from: the first locker is shown and mounted, and the flow is
// built on the recorders below. Tests change screen, settings or loader before they start an add.
class AddFilesFlowTest : public browsertest::MountedLockers {
protected:
    void SetUp() override {
        MountedLockers::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked here
        // before the lockers are used.
        if (IsSkipped()) {
            return;
        }
        mountLockers(2);
        // A fatal failure inside mountLockers() doesn't stop this function by itself. Without this
        // check mountPoint(0) and mounted.front() would be used with no locker mounted.
        ASSERT_FALSE(HasFatalFailure());
        plain = plainFolder("plain");
        screen.directory = fileUrl(mountPoint(0));
        screen.state = LockerState::mounted;
        screen.locker = mounted.front();
        // The flow gets the bare address of screen, so screen has to outlive it.
        flow = AddFilesToContainerFlow::create(
            {.dataPresenter = &screen,
             .loaderPresenter = loader,
             .actionHandler = AddFilesHandler::create(nullptr, false, AddFilesSource::addButton,
                                                      {dialogs, nullptr, nullptr, &log.logger()}),
             .appSettingsNetworkingService = appSettings,
             .cloudLockersSyncStarter = syncs,
             .addFilesFlowCheckService = std::make_shared<AddFilesToLockerSourceCheckService>(),
             .dialogs = dialogs,
             .settings = settings,
             .trackCurrentLockerEvent =
                 [this](EventAction action, const QString& label) {
                     // The flow may report no other event through this callback. The labels are
                     // gathered in order, and the cases compare the whole list.
                     EXPECT_EQ(action, EventAction::keepOriginalOptionSelected);
                     labels << label;
                 },
             .logger = &log.logger()});
    }

    // Writes a small file and returns its path. Only "b" selects the second locker; any other
    // value of where means the plain folder. The name may hold a subfolder, as in "held/a.txt".
    fs::path source(const std::string& where, const std::string& name) {
        const fs::path path = (where == "b" ? mountPoint(1) : plain) / name;
        LockerFolders::writeFile(QString::fromStdString(path.string()), "bytes");
        return path;
    }

    // Adds into the first locker's root, answering each question in order.
    AddFlowResult add(const std::vector<fs::path>& sources, SourceFilesHandling handling,
                      const std::vector<DialogPresenter::Answer>& answers) {
        QList<QUrl> urls;
        for (const fs::path& path : sources) {
            urls << fileUrl(path);
        }
        // Empty until the completion has run, which is what the wait below looks for. The callback
        // holds a reference to this local, so the function must not return while a completion is
        // still to come.
        std::optional<AddFlowResult> result;
        flow->addFiles(urls, fileUrl(mountPoint(0)), {}, {}, handling,
                       [&](const AddFlowResult& done) {
                           EXPECT_FALSE(result) << "one completion";
                           result = done;
                       });
        for (const DialogPresenter::Answer& answer : answers) {
            // The questions appear while the main loop runs, so each answer first waits for its
            // question.
            EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return !dialogs->questions.empty(); },
                                                        std::chrono::seconds(30)));
            // The expectation above doesn't leave the function when the wait times out, and
            // front() on an empty list would be undefined. Ending the loop lets the remaining
            // checks report the failure.
            if (dialogs->questions.empty()) {
                break;
            }
            // The text is noted before the answer is given, since an answered question is no
            // longer in the list.
            asked << dialogs->questions.front().question.message;
            dialogs->answer(answer);
        }
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); },
                                                    std::chrono::seconds(30)));
        // Work still queued after the completion runs now, so a second completion or a late
        // question is caught by the checks here and not lost.
        dispatch::testing::drainMainQueue();
        EXPECT_TRUE(dialogs->questions.empty()) << "an unanswered question";
        // After a timeout the caller gets a default result; the expectation above has already
        // marked the test as failed.
        return result.value_or(AddFlowResult{});
    }

    fs::path plain;
    ShownFolder screen;
    std::shared_ptr<actionstest::RecordingLoader> loader =
        std::make_shared<actionstest::RecordingLoader>();
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    std::shared_ptr<actionstest::CountingAppSettings> appSettings =
        std::make_shared<actionstest::CountingAppSettings>();
    std::shared_ptr<actionstest::RecordingSyncRequests> syncs =
        std::make_shared<actionstest::RecordingSyncRequests>();
    // Declared after screen, so the fixture lets go of the flow before screen is destroyed.
    std::shared_ptr<AddFilesToContainerFlow> flow;
    QStringList asked;
    QStringList labels;
};

// One row of the table: the state before the add, the answers given, and what must hold
// afterwards.
struct FlowCase {
    // Also used as the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* title;
    // What the screen reports as the locker's state. It replaces the mounted state from SetUp();
    // the locker itself stays mounted.
    std::optional<LockerState> state;
    // The remembered choice before the add: true removes the sources and false keeps them, both
    // without a question. Empty means the user is asked.
    std::optional<bool> stored;
    // (where, name): "p" the plain folder, "b" the second locker; a name taken in the first
    // locker is asked about and skipped.
    std::vector<std::pair<std::string, std::string>> sources;
    // Given in the order of the questions. Too many make add() time out, and too few leave it
    // without a result.
    std::vector<DialogPresenter::Answer> answers;
    // The removal question's message key, or empty for none.
    QString removalQuestion;
    // Empty means the add must succeed.
    std::optional<CommonError::Case> error;
    // Applies to the sources that were copied. One named "taken" is skipped and must stay in
    // either case.
    bool sourcesRemoved;
    std::size_t syncRequests;
    // The answers reported for keeping the originals: "yes" after a copy, "no" after a move, and
    // none when no removal question was asked.
    QStringList labels;
    // The remembered choice after the add. It differs from stored only where the user moved the
    // files and asked to remember that.
    std::optional<bool> storedAfter;
};

// Names the case in test listings.
void PrintTo(const FlowCase& c, std::ostream* out) {
    *out << c.title;
}

class AddFilesFlowCases : public AddFilesFlowTest,
                          public ::testing::WithParamInterface<FlowCase> {};

TEST_P(AddFilesFlowCases, TheSourcesAreKeptOrRemovedAsTheUserSays) {
    const FlowCase& c = GetParam();
    screen.state = c.state;
    settings->set(defaultsKeys::removeOriginalFilesAfterAdding, c.stored);
    // This file makes any source called "taken" clash with a name in the destination, which brings
    // up the name question.
    LockerFolders::writeFile(QString::fromStdString((mountPoint(0) / "taken").string()), "old");
    std::vector<fs::path> sources;
    for (const auto& [where, name] : c.sources) {
        sources.push_back(source(where, name));
    }
    const AddFlowResult result = add(sources, SourceFilesHandling::ask, c.answers);

    if (c.error) {
        const auto error = rx::errorAs<CommonError>(result.error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), *c.error);
    } else {
        EXPECT_FALSE(result.error);
    }
    // asked also holds the name questions, so only the two removal messages are picked out. With
    // everything skipped, asked has one entry and removals stays empty.
    QStringList removals;
    for (const QString& message : asked) {
        if (message == uikit::localizedString("confirm_original_removal_message") ||
            message == uikit::localizedString("confirm_original_removal_external_source_message")) {
            removals << message;
        }
    }
    // Whole lists are compared, so a removal question asked twice fails as well as a missing or a
    // wrong one.
    EXPECT_EQ(removals, c.removalQuestion.isEmpty()
                            ? QStringList()
                            : QStringList{uikit::localizedString(c.removalQuestion)});
    QList<QUrl> expectedRemoved;
    for (const fs::path& path : sources) {
        // With sourcesRemoved false each source must still exist. With it true, "a" must be gone
        // while "taken" must remain, because a file that was never copied must not be deleted.
        EXPECT_EQ(fs::exists(path), !c.sourcesRemoved || path.filename() == "taken") << path;
        if (c.sourcesRemoved && path.filename() != "taken") {
            expectedRemoved << fileUrl(path);
        }
    }
    // The order counts too: the removed URLs must come in the order in which the sources were
    // passed.
    EXPECT_EQ(result.removed, expectedRemoved);
    // An add in which everything was skipped still expects one request; the one refused for the
    // locker's state expects none.
    EXPECT_EQ(syncs->requests.size(), c.syncRequests);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(settings->get(defaultsKeys::removeOriginalFilesAfterAdding), c.storedAfter);
    // The folder is reloaded exactly once whatever the outcome, even when the add was refused
    // before copying.
    EXPECT_EQ(screen.reloads, 1);
}

// The first value is the index of the chosen option. In the removal question 0 moves and 1 copies;
// in the name question 2 skips. The second value is the choice to remember the answer.
const DialogPresenter::Answer kMove{0};
const DialogPresenter::Answer kMoveAndRemember{0, true};
const DialogPresenter::Answer kCopy{1};
const DialogPresenter::Answer kSkipTaken{2, false, true};

// The rows differ in the state, the remembered choice and the origin of the sources. Two files
// from the second locker bring up the external-source message, but one file from the plain folder
// among them is enough for the general message.
INSTANTIATE_TEST_SUITE_P(Adds, AddFilesFlowCases,
                         ::testing::Values(FlowCase{"WhileMountingNothingIsAskedOrCopied",
                                                    LockerState::mounting,
                                                    std::nullopt,
                                                    {{"p", "a"}},
                                                    {},
                                                    {},
                                                    CommonError::Case::wrongLockerState,
                                                    false,
                                                    0,
                                                    {},
                                                    std::nullopt},
                                           FlowCase{"EverythingSkippedAsksNoRemoval",
                                                    LockerState::mounted,
                                                    std::nullopt,
                                                    {{"p", "taken"}},
                                                    {kSkipTaken},
                                                    {},
                                                    std::nullopt,
                                                    false,
                                                    1,
                                                    {},
                                                    std::nullopt},
                                           FlowCase{"StoredFalseKeepsTheSources",
                                                    LockerState::mounted,
                                                    false,
                                                    {{"p", "a"}},
                                                    {},
                                                    {},
                                                    std::nullopt,
                                                    false,
                                                    1,
                                                    {},
                                                    false},
                                           FlowCase{"StoredTrueRemovesWithoutAsking",
                                                    LockerState::mounted,
                                                    true,
                                                    {{"p", "a"}, {"p", "b"}},
                                                    {},
                                                    {},
                                                    std::nullopt,
                                                    true,
                                                    1,
                                                    {},
                                                    true},
                                           FlowCase{
                                               "MoveRememberedFromAnotherLocker",
                                               LockerState::mounted,
                                               std::nullopt,
                                               {{"b", "a"}, {"b", "c"}},
                                               {kMoveAndRemember},
                                               "confirm_original_removal_external_source_message",
                                               std::nullopt,
                                               true,
                                               1,
                                               {"no"},
                                               true},
                                           FlowCase{"CopyWithOneSourceOutsideALocker",
                                                    LockerState::mounted,
                                                    std::nullopt,
                                                    {{"b", "a"}, {"p", "c"}},
                                                    {kCopy},
                                                    "confirm_original_removal_message",
                                                    std::nullopt,
                                                    false,
                                                    1,
                                                    {"yes"},
                                                    std::nullopt},
                                           FlowCase{"MoveWithoutRememberingAsksAgainLater",
                                                    LockerState::mounted,
                                                    std::nullopt,
                                                    {{"p", "a"}},
                                                    {kMove},
                                                    "confirm_original_removal_message",
                                                    std::nullopt,
                                                    true,
                                                    1,
                                                    {"no"},
                                                    std::nullopt}),
                         [](const auto& info) { return std::string(info.param.title); });

// Deleting a file changes its folder, so an immutable folder lets a.txt be read and copied but not
// removed. The add then ends with an error although the copy is already in the locker.
TEST_F(AddFilesFlowTest, AFailedRemovalIsTheAddsErrorAndTheCopiesStay) {
    const fs::path folder = plain / "held";
    fs::create_directories(folder);
    // Written before the flag is set, as no file can be created in the folder after that.
    const fs::path kept = source("p", "held/a.txt");
    // Setting the flag needs rights and a file system that supports it. A non-zero result covers
    // both a refusal and a chattr that can't be started, and the test is then skipped.
    if (QProcess::execute(QStringLiteral("chattr"),
                          {QStringLiteral("+i"), QString::fromStdString(folder.string())}) != 0) {
        GTEST_SKIP() << "no immutable folders here";
    }
    settings->set(defaultsKeys::removeOriginalFilesAfterAdding, std::optional<bool>(true));
    const AddFlowResult result = add({kept}, SourceFilesHandling::ask, {});
    // Cleared before the checks, because the folder and its file can't be deleted while the flag
    // is set.
    QProcess::execute(QStringLiteral("chattr"),
                      {QStringLiteral("-i"), QString::fromStdString(folder.string())});
    EXPECT_TRUE(result.error);
    EXPECT_TRUE(result.removed.isEmpty());
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(mountPoint(0) / "a.txt"));
    // No sync is requested after the failed removal, even though a new file is in the locker. The
    // view is still reloaded, so the copy can show up.
    EXPECT_TRUE(syncs->requests.empty());
    EXPECT_EQ(screen.reloads, 1);
}

// No choice is stored here, so the handling passed in is the only thing that prevents the
// question. The answer list is empty, and add() would report any question left open.
TEST_F(AddFilesFlowTest, KeepLeavesTheSourcesWithoutAQuestion) {
    const fs::path a = source("p", "a");
    const AddFlowResult result = add({a}, SourceFilesHandling::keep, {});
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(mountPoint(0) / "a"));
    EXPECT_EQ(appSettings->marked, 1);
    ASSERT_EQ(syncs->requests.size(), 1u);
    EXPECT_EQ(syncs->requests[0].locker, mounted.front());
    EXPECT_TRUE(syncs->requests[0].showPendingStatus && syncs->requests[0].priority);
}

// The loader cancels from within showLoader(), so the cancel reaches the flow while it is still
// starting the add.
TEST_F(AddFilesFlowTest, ACancelFromThePanelsWindowClosesItAndIsOnlyLogged) {
    // With the choice stored as false, no removal question can appear and be mistaken for an error
    // dialog below.
    settings->set(defaultsKeys::removeOriginalFilesAfterAdding, std::optional<bool>(false));
    loader->cancelAtOnce = true;
    const fs::path a = source("p", "a");
    // Two levels are needed: an empty optional means the flow hasn't ended, while a null pointer
    // inside it would mean it ended without an error.
    std::optional<std::exception_ptr> ended;
    flow->addFilesFromPanelSelection(QList<QUrl>{fileUrl(a)},
                                     [&](std::exception_ptr error) { ended = error; });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return ended.has_value(); },
                                                std::chrono::seconds(30)));
    ASSERT_EQ(loader->shown.size(), 1u);
    EXPECT_EQ(loader->shown[0].filesToLoad, QList<QUrl>{fileUrl(a)});
    EXPECT_EQ(loader->shown[0].destination, fileUrl(mountPoint(0)));
    EXPECT_EQ(loader->shown[0].action, LoaderActionType::encrypt);
    EXPECT_EQ(loader->hidden, 1);
    const auto error = rx::errorAs<CommonError>(*ended);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CommonError::Case::copyCanceled);
    // A cancel is the user's own doing, so it gives one log entry and no dialog.
    flow->presentErrorIfNeeded(*ended);
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_EQ(logged(CommonError::copyCanceled().errorDescription().toStdString()), 1u);

    // The contrast to the cancel: another error does open a dialog, with the error's own
    // description as its message.
    flow->presentErrorIfNeeded(std::make_exception_ptr(CommonError::lockerInLockerUnsupported()));
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0].question.message,
              CommonError::lockerInLockerUnsupported().errorDescription());
}

// Both calls must complete without an error and without opening the loader. The main loop isn't
// run before the count is checked, so each completion has to come before its call returns.
TEST_F(AddFilesFlowTest, NoChosenFilesOrNoFolderShownEndsAtOnce) {
    int ended = 0;
    flow->addFilesFromPanelSelection(std::nullopt, [&](std::exception_ptr error) {
        EXPECT_FALSE(error);
        ++ended;
    });
    // Files are chosen this time, but there is no folder to add them to.
    screen.directory.reset();
    flow->addFilesFromPanelSelection(QList<QUrl>{fileUrl(plain)}, [&](std::exception_ptr error) {
        EXPECT_FALSE(error);
        ++ended;
    });
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(loader->shown.empty());
}

}  // namespace
}  // namespace cofferix
