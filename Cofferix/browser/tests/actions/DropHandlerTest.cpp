/*
 * Drops and pastes real files between two mounted lockers and checks the disk, the lockers' file
 * records, the dialogs and how often the handler reports its end. A test first calls start(),
 * which mounts the lockers, turns on the removal of originals and builds one flow that the
 * handlers share. Each further drop gets a fresh handler from makeHandler(), which also resets the
 * finish counter that dropAndWait() waits on. The last test wires its own presenter, flow and
 * handler to copy into a locker that is unmounted when the drop begins.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ActionsDoubles.h"
#include "ShellFakes.h"
#include "browser/actions/AddFilesHandler.h"
#include "browser/actions/AddFilesToContainerFlow.h"
#include "browser/actions/DragAndDropBetweenLockersPresenter.h"
#include "browser/actions/DragAndDropFilesActionHandler.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/runtime/Locker.h"
#include "lockers/testing/LockerFolders.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;
using lockerstest::LockerFolders;

// The locker the browser shows: always mounted.
class DropScreen final : public AddFilesDataPresenter {
public:
    std::optional<QUrl> currentDirectory() const override { return locker->mountedURL(); }
    std::optional<LockerState> currentLockerState() const override { return locker->state(); }
    std::shared_ptr<Locker> currentLocker() const override { return locker; }
    void reloadFiles(bool) override {}
    // Set by start() before the flow is built. The overrides use it without a check, so none of
    // them may be called earlier.
    std::shared_ptr<Locker> locker;
};

class DropHandlerTest : public browsertest::MountedLockers {
protected:
    // Not part of SetUp(), because each test picks the locker type and some the name of the mount
    // root, and both are fixed once the lockers are mounted.
    void start(LockerType type, const QString& root = QStringLiteral("Volumes")) {
        mountLockers(2, type, root);
        ASSERT_FALSE(HasFatalFailure());
        screen.locker = mounted[0];
        // With this on, a drop acts as a move: the source is gone after the copy. A test that
        // wants a plain copy has to switch it off after start().
        settings->set(defaultsKeys::removeOriginalFilesAfterAdding, std::optional<bool>(true));
        flow = AddFilesToContainerFlow::create(
            {.dataPresenter = &screen,
             .actionHandler = AddFilesHandler::create(nullptr, false, std::nullopt,
                                                      {dialogs, nullptr, nullptr, &log.logger()}),
             .dialogs = dialogs,
             .settings = settings,
             .trackCurrentLockerEvent = [](EventAction, const QString&) {},
             .logger = &log.logger()});
        makeHandler();
    }

    // One handler serves one drop.
    void makeHandler() {
        // dropAndWait() waits for a count above zero. Without this reset a second drop would be
        // taken as finished through the count left by the first.
        finished = 0;
        handler = DragAndDropFilesActionHandler::create(
            {.addFilesHandler = flow,
             .onRemove = [this](const QList<QUrl>& urls) { removed.push_back(urls); },
             .persistanceStorage = settings,
             .makeLoaderPresenter = [this] { return loader; },
             .folderItems = items,
             .userLockers = [this] { return handler_lockers(); },
             .presentedLocker = [this] { return mounted[0]; },
             .operationsCounter = std::make_shared<LockerFilesOperationsCounter>(),
             .dialogs = dialogs,
             .logger = &log.logger()});
        // A count rather than a flag, so that a handler reporting its end twice is noticed.
        handler->onFinished = [this] { ++finished; };
    }

    std::vector<std::shared_ptr<Locker>> handler_lockers() const {
        return {mounted.begin(), mounted.end()};
    }

    fs::path file(const fs::path& path) {
        // Lets a test name a nested path directly; the folders on the way are made as needed, also
        // inside a mounted locker.
        fs::create_directories(path.parent_path());
        LockerFolders::writeFile(QString::fromStdString(path.string()), "bytes");
        return path;
    }

    void dropAndWait(const std::vector<fs::path>& items, const fs::path& destination,
                     const std::shared_ptr<Locker>& into) {
        std::vector<FileViewModelPtr> models;
        for (const fs::path& item : items) {
            models.push_back(FileViewModel::make(fileUrl(item)));
        }
        handler->proceedWithDrop(std::nullopt, models, fileUrl(destination), into);
        // Only the first finish is awaited. The drain that follows gives a wrongly repeated one
        // the chance to arrive before the test compares the count with 1.
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished > 0; },
                                                    std::chrono::seconds(30)));
        dispatch::testing::drainMainQueue();
    }

    QStringList recordNames(std::size_t index) const {
        QStringList names;
        // Reads the stored records, not the disk, so a test can see whether the two still agree. A
        // name is the path relative to the locker's root, such as "c/x".
        for (const FileItem& item : fileRecords(index)->allItems()) {
            names << item.name;
        }
        return names;
    }

    DropScreen screen;
    std::shared_ptr<testing::RecordingDialogPresenter> dialogs =
        std::make_shared<testing::RecordingDialogPresenter>();
    std::shared_ptr<actionstest::RecordingLoader> loader =
        std::make_shared<actionstest::RecordingLoader>();
    std::shared_ptr<AddFilesToContainerFlow> flow;
    std::shared_ptr<DragAndDropFilesActionHandler> handler;
    std::vector<QList<QUrl>> removed;
    int finished = 0;
};

TEST_F(DropHandlerTest, ADropOntoItsOwnPlaceDoesNothingAndFinishesOnce) {
    start(LockerType::local);
    const fs::path x = file(mountPoint(0) / "a" / "x");
    // Two ways to drop a file where it already is: onto the folder that holds it and onto the file
    // itself.
    for (const fs::path& onto : {mountPoint(0) / "a", x}) {
        makeHandler();
        dropAndWait({x}, onto, mounted[0]);
        EXPECT_EQ(finished, 1);
    }
    EXPECT_TRUE(fs::exists(x));
    // No loader, no question and no removal: the handler has to notice the case before it starts
    // any work. This matters because originals are removed here, and a move onto itself could lose
    // the file.
    EXPECT_TRUE(loader->shown.empty());
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_TRUE(removed.empty());
}

TEST_F(DropHandlerTest, AFolderOntoItsOwnDescendantIsRefused) {
    start(LockerType::local);
    const fs::path inner = file(mountPoint(0) / "A" / "B" / "x");
    dropAndWait({mountPoint(0) / "A"}, mountPoint(0) / "A" / "B", mounted[0]);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(dialogs->questions.size(), 1u);
    // The refusal is shown as a message with the folder's name. It is left unanswered, and the
    // drop counts as finished all the same.
    EXPECT_EQ(dialogs->questions[0].question.message,
              CommonError::copyFolderToItself("A").errorDescription());
    EXPECT_TRUE(fs::exists(inner));
    // A/B/A is where the copy would have landed, so its absence shows that nothing was begun.
    EXPECT_FALSE(fs::exists(mountPoint(0) / "A" / "B" / "A"));
}

TEST_F(DropHandlerTest, MovesKeepTheRecordsInStep) {
    start(LockerType::cloud);
    const fs::path x = file(mountPoint(0) / "a" / "x");
    fs::create_directories(mountPoint(0) / "c");
    const fs::path y = file(mountPoint(1) / "y");
    // The files were written straight to the mounts, so their records are entered by hand to give
    // the moves something to update.
    fileRecords(0)->save({FileItem{.name = "a/x"}});
    fileRecords(1)->save({FileItem{.name = "y"}});

    // Within one locker the record follows the file, from "a/x" to "c/x".
    dropAndWait({x}, mountPoint(0) / "c", mounted[0]);
    EXPECT_TRUE(fs::exists(mountPoint(0) / "c" / "x"));
    EXPECT_FALSE(fs::exists(x));
    EXPECT_EQ(recordNames(0), QStringList{"c/x"});

    makeHandler();
    // Between lockers the source's record is removed but none is added at the destination, so
    // locker 0 still lists only "c/x" although y is already on its disk.
    dropAndWait({y}, mountPoint(0), mounted[0]);
    EXPECT_TRUE(fs::exists(mountPoint(0) / "y"));
    EXPECT_TRUE(recordNames(1).isEmpty()) << "the file left its locker";
    EXPECT_EQ(recordNames(0), QStringList{"c/x"}) << "the next listing records it";
    // One message for each of the two drops; the count covers the whole test.
    EXPECT_EQ(logged("Drag and drop action performed successfully"), 2u);
}

// The mount root's own name holds ".locker": the source locker is found by its mount point.
TEST_F(DropHandlerTest, TheSourceLockerIsTheOneWhoseMountPointHoldsTheFile) {
    start(LockerType::cloud, QStringLiteral("my.locker.volumes"));
    const fs::path y = file(mountPoint(1) / "y");
    // Both lockers get a record with the same name. If the source were looked up wrongly, the
    // record of locker 0 would vanish instead of the one in locker 1, and the two checks at the
    // end would show it.
    fileRecords(0)->save({FileItem{.name = "y"}});
    fileRecords(1)->save({FileItem{.name = "y"}});
    // Appending an empty path adds a trailing separator, so the destination is also tried in that
    // spelling.
    dropAndWait({y}, mountPoint(0) / "", mounted[0]);
    EXPECT_TRUE(recordNames(1).isEmpty());
    EXPECT_EQ(recordNames(0), QStringList{"y"});
}

TEST_F(DropHandlerTest, PastesKeepTheSourcesAndRefuseTheFolderItself) {
    start(LockerType::cloud);
    const fs::path x = file(mountPoint(1) / "x");
    fileRecords(1)->save({FileItem{.name = "x"}});
    bool pasted = false;
    // A null exception pointer means the paste was accepted; the copying itself ends later, hence
    // the wait.
    EXPECT_FALSE(handler->pasteFiles({fileUrl(x)}, fileUrl(mountPoint(0)), [&] { pasted = true; }));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished > 0; },
                                                std::chrono::seconds(30)));
    EXPECT_TRUE(pasted);
    // Originals stay although their removal is switched on: the setting applies to drops, and a
    // paste leaves both the file and its record alone.
    EXPECT_TRUE(fs::exists(x));
    EXPECT_TRUE(fs::exists(mountPoint(0) / "x"));
    EXPECT_EQ(recordNames(1), QStringList{"x"});

    bool completedFirst = false;
    // Source and destination are the same folder and differ only by a trailing slash, so a bare
    // text comparison would let this pass.
    const std::exception_ptr error = handler->pasteFiles(
        {fileUrl(mountPoint(0) / "")}, fileUrl(mountPoint(0)), [&] { completedFirst = true; });
    // The main loop has not run since the call, so the completion was called before pasteFiles()
    // returned its error.
    EXPECT_TRUE(completedFirst);
    const auto refusal = rx::errorAs<CommonError>(error);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind(), CommonError::Case::copyFolderToItself);
}

TEST_F(DropHandlerTest, NothingIsPastedIntoAViewOnlyLocker) {
    start(LockerType::local);
    for (api::LockerItem& item : items->m_items) {
        // The identifiers are compared without regard to case, since the item's id and the
        // locker's uuid may be spelled differently.
        if (QString::fromStdString(item.id).compare(mounted[1]->uuid(), Qt::CaseInsensitive) == 0) {
            item.itemKey.itemAcls = {api::LockerItemAcls::readonly};
        }
    }
    const fs::path x = file(plainFolder("plain") / "x");
    bool done = false;
    // Here the refusal is not returned as an error. The caller learns only that the paste has
    // ended, and the missing file shows that nothing was copied.
    EXPECT_FALSE(handler->pasteFiles({fileUrl(x)}, fileUrl(mountPoint(1)), [&] { done = true; }));
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(done);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(fs::exists(mountPoint(1) / "x"));
    EXPECT_TRUE(loader->shown.empty());
}

// The sidebar's steps for items dropped on a locker's row.
TEST_F(DropHandlerTest, ADropOnAnotherLockersRowMountsItCopiesAndUnmountsItAgain) {
    start(LockerType::local);
    // Switched off so that the dropped file is copied, which lets the test check that x is still
    // in the first locker at the end.
    settings->set(defaultsKeys::removeOriginalFilesAfterAdding, std::optional<bool>(false));
    const std::shared_ptr<Locker> b = mounted[1];
    b->unmount(false);
    // The row's locker must really be unmounted before the drop, or the branch that mounts it
    // first would not be taken.
    ASSERT_TRUE(waitFor(b, LockerState::unmounted));
    const fs::path x = file(mountPoint(0) / "x");

    // Pairs the locker behind the row with the state it must return to once the drop is over.
    struct Row {
        std::shared_ptr<Locker> destination;
        LockerState after;
    };
    const Row row{b, LockerState::unmounted};
    {
        std::vector<QList<QUrl>> leftTheBrowser;
        int reloads = 0;
        const QList<QUrl> urls{fileUrl(x)};
        // Its last argument runs when the drop is complete and unmounts the destination unless
        // something still uses it. It holds its own reference to the locker, so it does not depend
        // on the row.
        const auto presenter = std::make_shared<DragAndDropBetweenLockersPresenter>(
            DragAndDropBetweenLockersActions{
                [&] { ++reloads; },
                {},
                [&](const QList<QUrl>& gone) { leftTheBrowser.push_back(gone); }},
            row.destination, urls,
            [destination = row.destination] { unmountSoftlyUnlessInUse(*destination); });
        // The flow gets a plain pointer to the presenter, so the shared pointer in this block has
        // to stay alive for as long as the flow is used.
        const auto rowFlow = AddFilesToContainerFlow::create(
            {.dataPresenter = presenter.get(),
             .actionHandler = AddFilesHandler::create(nullptr, false, std::nullopt,
                                                      {dialogs, nullptr, nullptr, &log.logger()}),
             .dialogs = dialogs,
             .settings = settings,
             .logger = &log.logger()});
        finished = 0;
        // The removal callback is used as the end signal: it calls the presenter's completion,
        // which leads to the unmount. It keeps the presenter alive by holding a copy of the shared
        // pointer.
        const auto drop = DragAndDropFilesActionHandler::create(
            {.addFilesHandler = rowFlow,
             .onRemove = [presenter](const QList<QUrl>&) { presenter->completion()(); },
             .persistanceStorage = settings,
             .makeLoaderPresenter = [this] { return loader; },
             .folderItems = items,
             .userLockers = [this] { return handler_lockers(); },
             .presentedLocker = [this] { return mounted[0]; },
             .dialogs = dialogs,
             .logger = &log.logger()});
        drop->onFinished = [this] { ++finished; };
        // Kept as a function because the mounted address is read inside it. Reading it earlier
        // would pick up the state from before the mount.
        const auto proceed = [&] {
            drop->locker = row.destination;
            drop->proceedWithDrop(std::nullopt, {FileViewModel::make(urls[0])},
                                  row.destination->mountedURL(), row.destination);
        };
        if (row.destination->state() == LockerState::unmounted) {
            // The drop goes ahead only from the success callback. A failed mount is presented as
            // an error and never raises the finish count, so the wait below would run out and fail
            // the test.
            row.destination->prepareAndMount(key, proceed, [&](const rx::Error& error) {
                rowFlow->presentErrorIfNeeded(error);
            });
        } else {
            proceed();
        }
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return finished > 0; },
                                                    std::chrono::seconds(30)));
        // The dropped items are reported once, as one list, even though the file itself stays on
        // disk.
        EXPECT_EQ(leftTheBrowser, std::vector<QList<QUrl>>{urls});
        EXPECT_EQ(reloads, 1);
        EXPECT_TRUE(fs::exists(localPath(urls[0])));
        // Unmounting goes on after the drop has finished, so the state is waited for and not read
        // at once.
        ASSERT_TRUE(waitFor(row.destination, row.after));
        EXPECT_EQ(volumesBelowScratch().size(), 1u) << "only the presented locker stays";
    }
}

}  // namespace
}  // namespace cofferix
