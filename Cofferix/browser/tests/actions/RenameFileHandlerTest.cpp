/*
 * Renames files and folders in mounted test lockers through the handler and checks what follows:
 * bytes on disk, database records, navigation history, sync requests, log lines and undo steps.
 * The fixture gives the handler a recording sync double and a history that it also keeps itself,
 * so a test reads side effects straight from them. Completions arrive on the main thread, so a
 * test has to run the main loop to receive one, which Results does while it waits. A refusal made
 * before the move is told apart by its completion having already run when the call returns. Tests
 * mount their lockers first, then write files, then rename.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <filesystem>
#include <ostream>

#include "ActionsDoubles.h"
#include "browser/actions/RenameFileHandler.h"
#include "browser/actions/ToolbarNavigationHistory.h"
#include "browser/files/FileUtilities.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/testing/LockerFolders.h"
#include "lockers/testing/Uuids.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

// Gives nullopt when the error is not a CommonError, so comparing with an expected case fails as
// an ordinary mismatch.
std::optional<CommonError::Case> commonCase(const std::exception_ptr& error) {
    const std::optional<CommonError> common = rx::errorAs<CommonError>(error);
    return common ? std::optional(common->kind()) : std::nullopt;
}

using actionstest::RecordingSyncRequests;

// The results a completion received, each checked to arrive on the main thread.
class Results {
public:
    // The callback keeps a pointer to this object, so the Results must outlive the renames it was
    // handed to. One object can serve several renames; their results then pile up in order of
    // arrival.
    RenameCompletion callback() {
        return [this](const RenameResult& result) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            m_results.push_back(result);
        };
    }
    // Waits for the result number `count` (from 1) and gives it.
    RenameResult wait(std::size_t count = 1) {
        // The test itself runs on the main thread, so blocking here without running the loop would
        // keep the completion from being delivered.
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return m_results.size() >= count; },
                                                    std::chrono::seconds(30)));
        // Runs what is still queued, so that a completion delivered twice shows up in the exact
        // count below.
        dispatch::testing::drainMainQueue();
        EXPECT_EQ(m_results.size(), count);
        // After a timeout the list is too short to index, so a default result is returned and the
        // failed expectations above tell the story.
        return m_results.size() >= count ? m_results[count - 1] : RenameResult{};
    }
    // Does not run the main loop. Checking it right after a call therefore proves that the
    // completion ran inside that call.
    std::size_t size() const { return m_results.size(); }

private:
    std::vector<RenameResult> m_results;
};

// The name carries the path below the mount point, folders included: record("docs/a.txt") has the
// id "id-docs/a.txt". Records are therefore compared by path and not by last component.
FileItem record(const QString& name) {
    FileItem item;
    item.id = QStringLiteral("id-") + name;
    item.name = name;
    item.type = QStringLiteral("file");
    return item;
}

class RenameFileHandlerTest : public browsertest::MountedLockers {
protected:
    void SetUp() override {
        MountedLockers::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before going on.
        if (IsSkipped()) {
            return;
        }
        renamer = RenameFileHandler::create(syncs, history, &log.logger());
    }

    // "c.locker" of the user's cloud folder, presented and mounted with its file database.
    void mountCloudLocker() {
        // The folder and the database hook are put in place before makeHandler, and the key is
        // given before the reload. The ASSERTs leave only this helper, so each caller checks
        // HasFatalFailure afterwards.
        makeLockerFolder(QStringLiteral("Cofferix/.cloud/42/c/c.locker"), lockerstest::kUuidC);
        adjustLockers = [this](LockerCollaborators& lockers) {
            // Ignores the key it is passed and opens the database with the fixture's own, so a
            // container opened twice in one test gets the same key.
            lockers.openFileDatabase = [this](const QUrl& container, const CXSecretBytes&) {
                return RealmHelper::open(localPath(container), databaseKey, log.logger());
            };
        };
        makeHandler();
        gate->unlock(key);
        reload();
        ASSERT_EQ(handler->userLockers().size(), 1u);
        mounted = handler->userLockers();
        ASSERT_TRUE(waitFor(mounted.front(), LockerState::mounted));
        ASSERT_EQ(mounted.front()->type(), LockerType::cloud);
        // The record tests save and read items through this helper, so a locker without one would
        // make them dereference null.
        ASSERT_TRUE(mounted.front()->objectStoreHelper());
    }

    // Paths in these tests are relative to the mount point of the first locker; this turns one
    // into the URL the handler takes.
    QUrl in(const fs::path& relative) const { return fileUrl(mountPoint(0) / relative); }
    // A file of the first locker, with its folders.
    void write(const fs::path& relative, const QByteArray& bytes) const {
        // Creates missing parents, so write("docs/a.txt", ...) needs no separate step for docs.
        fs::create_directories((mountPoint(0) / relative).parent_path());
        lockerstest::LockerFolders::writeFile(localPath(in(relative)).c_str(), bytes);
    }
    QByteArray read(const fs::path& relative) const {
        return lockerstest::LockerFolders::readFile(localPath(in(relative)).c_str());
    }
    RenameEntry entry(const fs::path& from, const fs::path& to) const {
        // The empty third field means that no action for invalid characters is supplied.
        return RenameEntry{in(from), in(to), {}};
    }
    // Starts the rename and runs the main loop until its single completion arrives. It suits
    // results that may come later; tests of immediate refusals call renameLocalFile directly,
    // because the wait here would hide the difference.
    RenameResult renameNow(const fs::path& from, const fs::path& to) {
        Results results;
        renamer->renameLocalFile(mounted.front(), entry(from, to), results.callback());
        return results.wait();
    }
    // Keeps the order in which the helper lists the items, and the expectations compare that order
    // too.
    std::vector<QString> recordNames() const {
        std::vector<QString> names;
        for (const FileItem& item : mounted.front()->objectStoreHelper()->allItems()) {
            names.push_back(item.name);
        }
        return names;
    }

    // Realm encryption keys are 64 bytes long. The key is random for each fixture object, so no
    // test can depend on its value.
    const CXSecretBytes databaseKey = CXIdentityCrypto::randomBytes(64);
    // Held here as well as by the handler, so requests can still be read after the handler is
    // released.
    std::shared_ptr<RecordingSyncRequests> syncs = std::make_shared<RecordingSyncRequests>();
    std::shared_ptr<ToolbarNavigationHistory> history =
        std::make_shared<ToolbarNavigationHistory>();
    std::shared_ptr<RenameFileHandler> renamer;
};

TEST_F(RenameFileHandlerTest, ANameTakenOnDiskFailsAndBothKeepTheirBytes) {
    mountLockers(1);
    // A failed ASSERT inside mountLockers ends only that helper; without this check the test would
    // go on to use a locker that is not there.
    ASSERT_FALSE(HasFatalFailure());
    write("a.txt", "first");
    write("b.txt", "second");
    // An entry unrelated to the rename, so that a failed rename touching the history would be
    // noticed.
    history->push(in("docs"));

    const RenameResult result = renameNow("a.txt", "b.txt");
    EXPECT_EQ(commonCase(result.error), CommonError::Case::fileAlreadyExists);
    EXPECT_EQ(read("a.txt"), "first");
    EXPECT_EQ(read("b.txt"), "second");
    EXPECT_EQ(history->urls, QList<QUrl>{in("docs")});
    EXPECT_TRUE(syncs->requests.empty());
    EXPECT_EQ(logged("Rename action failed, files count - 1"), 1u);
    EXPECT_EQ(logged("Rename action performed"), 0u);
}

// The old file is docs/a.txt, and the wanted name must be a direct child of docs. Each refused URL
// breaks that differently: an empty or dot name, a deeper folder, a parent folder or a URL that is
// not a local file.
TEST_F(RenameFileHandlerTest, RefusedBeforeTheMoveWithoutALockerOrOutsideTheFolder) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    write("docs/a.txt", "a");
    // With docs/sub present the move to docs/sub/b.txt would work on disk, so its refusal must
    // come from the folder check.
    fs::create_directory(mountPoint(0) / "docs" / "sub");
    const QUrl old = in("docs/a.txt");
    // The URLs are built from plain strings so that trailing slashes and dot components reach the
    // handler as written. For instance, "docs/../b.txt" names the top-level b.txt although its
    // text begins with docs.
    const QString docs = QString::fromStdString((mountPoint(0) / "docs").string());
    const std::vector<std::pair<QUrl, CommonError::Case>> cases = {
        {QUrl::fromLocalFile(docs + "/"), CommonError::Case::invalidURL},
        {QUrl::fromLocalFile(docs + "/."), CommonError::Case::invalidURL},
        {QUrl::fromLocalFile(docs + "/.."), CommonError::Case::invalidURL},
        {QUrl::fromLocalFile(docs + "/sub/b.txt"), CommonError::Case::invalidURL},
        {QUrl::fromLocalFile(docs + "/../b.txt"), CommonError::Case::invalidURL},
        {in("b.txt"), CommonError::Case::invalidURL},
        {QUrl(QStringLiteral("https://example.com/b.txt")), CommonError::Case::invalidURL},
    };
    for (const auto& [wanted, expected] : cases) {
        Results results;
        renamer->renameLocalFile(mounted.front(), RenameEntry{old, wanted, {}}, results.callback());
        // Checked before wait runs the main loop, so a completion posted for later would fail
        // here.
        ASSERT_EQ(results.size(), 1u) << "refused at once: " << wanted.toString().toStdString();
        EXPECT_EQ(commonCase(results.wait().error), expected) << wanted.toString().toStdString();
    }
    Results without;
    renamer->renameLocalFile(nullptr, RenameEntry{old, in("docs/b.txt"), {}}, without.callback());
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(commonCase(without.wait().error), CommonError::Case::noAccessToLocker);

    EXPECT_EQ(read("docs/a.txt"), "a");
    std::vector<std::string> names;
    // Lists the whole tree, so a file moved to an unexpected place would also be caught.
    for (const auto& item : fs::recursive_directory_iterator(mountPoint(0))) {
        names.push_back(item.path().lexically_relative(mountPoint(0)).string());
    }
    // Directory iteration has no specified order, so the names are sorted before comparing.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"docs", "docs/a.txt", "docs/sub"}));
    EXPECT_TRUE(syncs->requests.empty());
}

TEST_F(RenameFileHandlerTest, RecordsClashByTheirPathBelowTheMountPoint) {
    mountCloudLocker();
    ASSERT_FALSE(HasFatalFailure());
    write("b.txt", "top");
    write("docs/a.txt", "inner");
    write("docs/x.txt", "x");
    // The records differ from the disk on purpose: docs/c.txt has a record but no file, and
    // docs/x.txt has a file but no record.
    mounted.front()->objectStoreHelper()->save(
        {record("b.txt"), record("docs"), record("docs/a.txt"), record("docs/c.txt")});

    // A top-level b.txt does not clash with docs/b.txt.
    const RenameResult renamed = renameNow("docs/a.txt", "docs/b.txt");
    ASSERT_TRUE(renamed.succeeded());
    EXPECT_EQ(renamed.success.urls.oldURL, in("docs/a.txt"));
    EXPECT_EQ(renamed.success.urls.newURL, in("docs/b.txt"));
    EXPECT_EQ(renamed.success.type, LockerType::cloud);
    EXPECT_EQ(read("docs/b.txt"), "inner");
    EXPECT_EQ(read("b.txt"), "top");
    // Just the renamed item changes, from docs/a.txt to docs/b.txt, and the top-level b.txt record
    // stays as it was.
    EXPECT_EQ(recordNames(), (std::vector<QString>{"b.txt", "docs", "docs/b.txt", "docs/c.txt"}));
    ASSERT_EQ(syncs->requests.size(), 1u);
    EXPECT_EQ(syncs->requests[0].locker, mounted.front());
    EXPECT_TRUE(syncs->requests[0].showPendingStatus);
    EXPECT_EQ(syncs->requests[0].filesToRevert, 0u);
    EXPECT_TRUE(syncs->requests[0].priority);
    EXPECT_EQ(logged("Rename action performed"), 1u);

    // A record inside docs is seen before anything moves, although nothing is on disk there.
    Results clash;
    renamer->renameLocalFile(mounted.front(), entry("docs/x.txt", "docs/c.txt"), clash.callback());
    ASSERT_EQ(clash.size(), 1u);
    EXPECT_EQ(commonCase(clash.wait().error), CommonError::Case::fileAlreadyExists);
    EXPECT_EQ(read("docs/x.txt"), "x");
    EXPECT_FALSE(fs::exists(mountPoint(0) / "docs" / "c.txt"));
    // Still the one request from the first rename; the refused one added none.
    EXPECT_EQ(syncs->requests.size(), 1u);
}

TEST_F(RenameFileHandlerTest, NfcAndNfdSpellingsOfOneNameClash) {
    mountCloudLocker();
    ASSERT_FALSE(HasFatalFailure());
    // Both spell the same visible name: one uses the single code point U+00E9, the other a plain e
    // followed by the combining accent U+0301. Their UTF-8 bytes differ, so a bytewise comparison
    // would see two names.
    const QString composed = QStringLiteral("caf\u00e9.txt");
    const QString decomposed = QStringLiteral("cafe\u0301.txt");
    write(composed.toStdString(), "composed");
    write("a.txt", "a");
    write("b.txt", "b");
    mounted.front()->objectStoreHelper()->save({record(composed), record("a.txt")});

    // The record check sees the other spelling.
    Results byRecord;
    renamer->renameLocalFile(mounted.front(), entry("a.txt", decomposed.toStdString()),
                             byRecord.callback());
    ASSERT_EQ(byRecord.size(), 1u);
    EXPECT_EQ(commonCase(byRecord.wait().error), CommonError::Case::fileAlreadyExists);
    // The disk does too, for a name no record holds.
    mounted.front()->objectStoreHelper()->save({});
    // Uses the waiting helper, since a clash found on disk need not be reported before the call
    // returns.
    EXPECT_EQ(commonCase(renameNow("b.txt", decomposed.toStdString()).error),
              CommonError::Case::fileAlreadyExists);
    EXPECT_EQ(read(composed.toStdString()), "composed");
    EXPECT_EQ(read("a.txt"), "a");
    EXPECT_EQ(read("b.txt"), "b");
    EXPECT_TRUE(syncs->requests.empty());
}

// One folder rename with the history before and after it. The expected entries are in the same
// order as the pushed ones, since entries are rewritten in place.
struct RenameHistoryCase {
    const char* title;
    const char* from;
    const char* to;
    std::vector<const char*> entries;
    std::vector<const char*> expected;
};

// Names the case in test listings.
void PrintTo(const RenameHistoryCase& c, std::ostream* out) {
    *out << c.title;
}

class RenameHistoryTest : public RenameFileHandlerTest,
                          public ::testing::WithParamInterface<RenameHistoryCase> {};

TEST_P(RenameHistoryTest, EntriesAtAndBelowTheRenamedFolderFollowIt) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    const RenameHistoryCase& c = GetParam();
    // The sub folder makes the renamed folder non-empty and gives the entries below it a real
    // target.
    fs::create_directories(mountPoint(0) / c.from / "sub");
    for (const char* path : c.entries) {
        history->push(in(path));
    }
    // Points at the second entry, so a rename that rebuilt the history and reset or moved the
    // index would be noticed.
    history->currentDirectoryIndex = 1;
    ASSERT_TRUE(renameNow(c.from, c.to).succeeded());
    std::vector<fs::path> entries;
    for (const QUrl& url : history->urls) {
        // Compared as local paths, so the percent-encoding of a space in a URL does not affect the
        // outcome.
        entries.push_back(localPath(url));
    }
    std::vector<fs::path> expected;
    for (const char* path : c.expected) {
        expected.push_back(mountPoint(0) / path);
    }
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(history->currentDirectoryIndex, 1);
    EXPECT_TRUE(fs::is_directory(mountPoint(0) / c.to / "sub"));
    EXPECT_EQ(syncs->requests.size(), 1u);  // a local locker is asked for too
}

// The cases rule out matching by text. "docsish" begins with "docs" but is another folder, so it
// must stay. Renaming docs/docs to docs/papers must change the second component alone:
// docs/docs/sub becomes docs/papers/sub, while the outer docs entry is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Renames, RenameHistoryTest,
    ::testing::Values(RenameHistoryCase{"FolderAndBelow",
                                        "docs",
                                        "papers",
                                        {"docs", "docs/sub", "other", "docsish"},
                                        {"papers", "papers/sub", "other", "docsish"}},
                      RenameHistoryCase{"NameWithASpace",
                                        "my docs",
                                        "our docs",
                                        {"my docs", "my docs/sub", "docs"},
                                        {"our docs", "our docs/sub", "docs"}},
                      RenameHistoryCase{"InnerFolderOfTheSameName",
                                        "docs/docs",
                                        "docs/papers",
                                        {"docs", "docs/docs", "docs/docs/sub"},
                                        {"docs", "docs/papers", "docs/papers/sub"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(RenameFileHandlerTest, TheObservableEmitsOneValueAndCompletesOrFails) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    write("a.txt", "a");
    write("taken.txt", "t");
    // The separate errorSeen flag is needed because error stays empty when the failure is not a
    // CommonError; the wait would otherwise not notice that it had ended.
    struct Seen {
        std::vector<RenameSuccess> values;
        std::optional<CommonError::Case> error;
        bool errorSeen = false;
        bool completed = false;
    };
    const auto observe = [&](const fs::path& from, const fs::path& to) {
        // Shared with the subscriber's callbacks, so the record remains valid if one of them runs
        // after observe has returned.
        auto seen = std::make_shared<Seen>();
        renamer->renameLocalFile(mounted.front(), entry(from, to))
            .subscribe([seen](const RenameSuccess& value) { seen->values.push_back(value); },
                       [seen](const rx::Error& error) {
                           seen->errorSeen = true;
                           seen->error = commonCase(error);
                       },
                       [seen] { seen->completed = true; });
        // Either ending stops the wait. The drain that follows lets a surplus value or a second
        // ending show up.
        EXPECT_TRUE(dispatch::testing::runMainUntil(
            [&] { return seen->completed || seen->errorSeen; }, std::chrono::seconds(30)));
        dispatch::testing::drainMainQueue();
        return seen;
    };
    const auto done = observe("a.txt", "b.txt");
    ASSERT_EQ(done->values.size(), 1u);
    EXPECT_EQ(done->values[0].urls.newURL, in("b.txt"));
    EXPECT_EQ(done->values[0].type, LockerType::local);
    EXPECT_TRUE(done->completed);
    EXPECT_FALSE(done->errorSeen);
    EXPECT_EQ(read("b.txt"), "a");

    // Follows from the first rename, which left the file under the name b.txt.
    const auto failed = observe("b.txt", "taken.txt");
    EXPECT_TRUE(failed->values.empty());
    EXPECT_FALSE(failed->completed);
    EXPECT_EQ(failed->error, CommonError::Case::fileAlreadyExists);
}

// One Results collects the completions of the request, its undo and its redo, so the wait numbers
// run on: 1 is the failure, 2 the rename, 3 the undo and 4 the redo.
TEST_F(RenameFileHandlerTest, OneUndoStepPerSuccessfulRenameThatUndoesAndRedoes) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    write("a.txt", "a");
    write("taken.txt", "t");
    UndoManager undo;
    Results results;

    renamer->rename(RenameFileHandlerParams::make(entry("a.txt", "taken.txt"), mounted.front(),
                                                  false, &undo, std::nullopt),
                    results.callback());
    EXPECT_FALSE(results.wait(1).succeeded());
    // A failed rename must leave no step, or undo would try to reverse a move that did not happen.
    EXPECT_EQ(undo.count(), 0);

    renamer->rename(RenameFileHandlerParams::make(entry("a.txt", "b.txt"), mounted.front(), false,
                                                  &undo, QStringLiteral("file-1")),
                    results.callback());
    ASSERT_TRUE(results.wait(2).succeeded());
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(read("b.txt"), "a");  // pushing did not rename again

    undo.undo();
    const RenameResult undone = results.wait(3);
    ASSERT_TRUE(undone.succeeded());
    EXPECT_EQ(undone.success.urls.newURL, in("a.txt"));
    EXPECT_EQ(read("a.txt"), "a");
    EXPECT_FALSE(fs::exists(mountPoint(0) / "b.txt"));

    undo.redo();
    ASSERT_TRUE(results.wait(4).succeeded());
    EXPECT_EQ(read("b.txt"), "a");
    EXPECT_FALSE(fs::exists(mountPoint(0) / "a.txt"));
    // Undo and redo move along the existing step and push no new one.
    EXPECT_EQ(undo.count(), 1);
    // Three moves succeeded, namely the rename, its undo and its redo; the failed first attempt
    // asked for no sync.
    EXPECT_EQ(syncs->requests.size(), 3u);
}

TEST_F(RenameFileHandlerTest, AReleasedHandlerStillReportsButLeavesTheRestAlone) {
    mountLockers(1);
    ASSERT_FALSE(HasFatalFailure());
    write("docs/a.txt", "a");
    history->push(in("docs"));
    Results results;
    renamer->renameLocalFile(mounted.front(), entry("docs", "papers"), results.callback());
    // Drops the fixture's pointer before the main loop has run, so the work that follows the move
    // on the main thread finds the handler released. The move, the completion and the log line
    // still happen, but the history keeps its old URL and no sync is requested.
    renamer.reset();
    ASSERT_TRUE(results.wait().succeeded());
    EXPECT_EQ(read("papers/a.txt"), "a");
    EXPECT_EQ(history->urls, QList<QUrl>{in("docs")});
    EXPECT_TRUE(syncs->requests.empty());
    EXPECT_EQ(logged("Rename action performed"), 1u);
}

}  // namespace
}  // namespace cofferix
