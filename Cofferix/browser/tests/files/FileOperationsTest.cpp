/*
 * Runs the background copy, move, remove and create-folder operations on real files, in a plain
 * folder and in some tests in mounted lockers, and then looks at both the reported result and the
 * disk. Each operation is given the callback of a Completion, whose wait() turns the main loop
 * until the result is there; the fixture's copy() wraps that pair for copies. After a failure the
 * result's urls name the sources that were not handled, while a created folder is itself named in
 * the urls of its success. Tests that need lockers must mount them before asking for a mount
 * point.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QUndoCommand>

#include <fstream>

#include "browser/files/FileOperations.h"
#include "browser/files/FileUtilities.h"
#include "browser/files/UndoManager.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of its statement, so the bytes are in the file when
// this returns. Missing parents are made, which is how some tests get their target folder.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

QList<QUrl> urls(const std::vector<fs::path>& paths) {
    QList<QUrl> list;
    for (const fs::path& path : paths) {
        list << fileUrl(path);
    }
    return list;
}

// An exception_ptr can be inspected only by rethrowing it. It must hold an exception, since
// rethrowing a null one is undefined; an exception of another type gives nullopt, which equals no
// case.
std::optional<CommonError::Case> commonCase(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.kind();
    } catch (...) {
        return std::nullopt;
    }
}

// Waits for the one completion of an operation and checks it ran once, on the main thread.
class Completion {
public:
    // The callback keeps a pointer to this object, so the Completion has to stay in scope until
    // wait() has returned.
    FileOperationCompletion callback() {
        return [this](const FileOperationResult& result) {
            // A count and not a flag, so that a second call shows up in wait().
            ++m_calls;
            m_onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            m_result = result;
        };
    }
    FileOperationResult wait() {
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        // After a timeout the count is still 0, the next checks fail too and a default result is
        // returned.
        EXPECT_TRUE(dispatch::testing::runMainUntil([this] { return m_calls > 0; },
                                                    std::chrono::seconds(30)));
        // Lets a wrongly repeated completion that is already queued run before the calls are
        // counted.
        dispatch::testing::drainMainQueue();
        EXPECT_EQ(m_calls, 1);
        EXPECT_TRUE(m_onMain);
        return m_result;
    }

private:
    int m_calls = 0;
    bool m_onMain = false;
    FileOperationResult m_result;
};

class FileOperationsTest : public browsertest::MountedLockers {
protected:
    void SetUp() override {
        MountedLockers::SetUp();
        // A skip in the base class returns from the base SetUp only; without this check the set-up
        // would go on in a skipped test.
        if (IsSkipped()) {
            return;
        }
        plain = plainFolder("plain");
    }
    // Blocks until the copy has completed, so a cancel function may refer to the caller's locals.
    FileOperationResult copy(const std::vector<fs::path>& sources, const fs::path& folder,
                             bool freeNames, std::function<bool()> cancel = {}) {
        Completion done;
        copyItemsInBackground(urls(sources), fileUrl(folder), {}, std::move(cancel), freeNames,
                              done.callback());
        return done.wait();
    }

    fs::path plain;
};

// The number goes before the last extension only, hence "archive.tar 1.gz". For "x.txt" the
// numbers 1 and 2 are taken by a link and a file, which leaves "x 3.txt". The given name itself
// need not exist: the first number tried is 1 either way.
TEST_F(FileOperationsTest, UniqueCopyUrlSkipsAnythingLstatFinds) {
    fs::create_directory(plain / "Photos");
    writeText(plain / "x 2.txt", "");
    // The link dangles: a check that follows links would call "x 1.txt" free.
    fs::create_symlink("nowhere", plain / "x 1.txt");
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {plain / "archive.tar.gz", plain / "archive.tar 1.gz"},
        {plain / "Photos", plain / "Photos 1"},
        {plain / "Report.pdf", plain / "Report 1.pdf"},
        {plain / "x.txt", plain / "x 3.txt"},
        {plain / "noextension", plain / "noextension 1"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(localPath(uniqueCopyURL(fileUrl(given))), expected) << given;
    }
}

// Even with nothing to do the completion has to come, or wait() would time out.
TEST_F(FileOperationsTest, EmptyCopyAndRemovalSucceedWithEmptyLists) {
    const FileOperationResult copied = copy({}, plain, false);
    EXPECT_TRUE(copied.succeeded());
    EXPECT_TRUE(copied.urls.isEmpty());
    Completion removed;
    removeItemsInBackground({}, nullptr, removed.callback());
    const FileOperationResult result = removed.wait();
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(result.urls.isEmpty());
}

TEST_F(FileOperationsTest, CopyRewritesInvalidCharactersAndNumbersFreeNames) {
    writeText(plain / "src" / "a:b?.txt", "ab");
    writeText(plain / "src" / "x.txt", "x");
    fs::create_directory(plain / "to");
    // Both ':' and '?' become '_', so "a:b?.txt" arrives as "a_b_.txt".
    EXPECT_TRUE(copy({plain / "src" / "a:b?.txt"}, plain / "to", false).succeeded());
    EXPECT_EQ(readText(plain / "to" / "a_b_.txt"), "ab");
    // With free names wanted, the number is added even though "x.txt" is not taken in the target
    // folder; the second copy of the same source then finds 1 in use and gets 2.
    EXPECT_TRUE(copy({plain / "src" / "x.txt", plain / "src" / "x.txt"}, plain / "to", true)
                    .succeeded());
    EXPECT_EQ(readText(plain / "to" / "x 1.txt"), "x");
    EXPECT_EQ(readText(plain / "to" / "x 2.txt"), "x");
    EXPECT_FALSE(fs::exists(plain / "to" / "x.txt"));
}

TEST_F(FileOperationsTest, FailingSecondSourceIsReportedAndTheOthersAreCopied) {
    mountLockers(1);
    // A fatal failure inside a helper ends only the helper, so the test has to stop itself.
    ASSERT_FALSE(HasFatalFailure());
    writeText(plain / "one", "1");
    writeText(plain / "three", "3");
    const FileOperationResult result =
        copy({plain / "one", plain / "missing", plain / "three"}, mountPoint(0), false);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.urls, urls({plain / "missing"}));
    // The missing source surfaces as the file system's own error, not as a CommonError.
    EXPECT_THROW(std::rethrow_exception(result.error), fs::filesystem_error);
    EXPECT_EQ(readText(mountPoint(0) / "one"), "1");
    EXPECT_EQ(readText(mountPoint(0) / "three"), "3");
}

TEST_F(FileOperationsTest, CancelFromTheSecondOfFourSources) {
    std::vector<fs::path> sources;
    for (const char* name : {"s1", "s2", "s3", "s4"}) {
        writeText(plain / "src" / name, name);
        sources.push_back(plain / "src" / name);
    }
    fs::create_directory(plain / "to");
    const FileOperationResult result = copy(sources, plain / "to", false, [&] {
        // Turns true once the second target exists, so s1 is complete and s2 has been started. The
        // interrupted s2 is reported together with s3 and s4, which were not reached.
        return fs::exists(plain / "to" / "s2");
    });
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(commonCase(result.error), CommonError::Case::copyCanceled);
    EXPECT_EQ(result.urls, urls({sources[1], sources[2], sources[3]}));
    EXPECT_EQ(readText(plain / "to" / "s1"), "s1");
}

TEST_F(FileOperationsTest, CopyOntoAnExistingTargetFailsThatSourceOnly) {
    writeText(plain / "src" / "a", "mine");
    writeText(plain / "src" / "b", "b");
    // Also creates the target folder, as the parent of the file in the way.
    writeText(plain / "to" / "a", "theirs");
    const FileOperationResult result = copy({plain / "src" / "a", plain / "src" / "b"}, plain / "to", false);
    EXPECT_EQ(commonCase(result.error), CommonError::Case::fileAlreadyExists);
    EXPECT_EQ(result.urls, urls({plain / "src" / "a"}));
    EXPECT_EQ(readText(plain / "to" / "a"), "theirs");
    EXPECT_EQ(readText(plain / "to" / "b"), "b");
}

// The first move aims at an existing file and must leave both files as they were; the second takes
// a folder with its content from one locker to another.
TEST_F(FileOperationsTest, MoveNeverReplacesAndCrossesLockersWhole) {
    mountLockers(2);
    ASSERT_FALSE(HasFatalFailure());
    writeText(mountPoint(0) / "a.txt", "first");
    writeText(mountPoint(0) / "b.txt", "second");
    Completion onto;
    moveItemsInBackground(fileUrl(mountPoint(0) / "a.txt"), fileUrl(mountPoint(0) / "b.txt"),
                          onto.callback());
    const FileOperationResult refused = onto.wait();
    EXPECT_EQ(commonCase(refused.error), CommonError::Case::fileAlreadyExists);
    EXPECT_EQ(refused.urls, urls({mountPoint(0) / "a.txt"}));
    EXPECT_EQ(readText(mountPoint(0) / "a.txt"), "first");
    EXPECT_EQ(readText(mountPoint(0) / "b.txt"), "second");

    writeText(mountPoint(0) / "folder" / "inner.txt", "inner");
    Completion across;
    // A rename cannot cross mount points, so the content has to be written to the second locker
    // before the source goes.
    moveItemsInBackground(fileUrl(mountPoint(0) / "folder"), fileUrl(mountPoint(1) / "folder"),
                          across.callback());
    const FileOperationResult moved = across.wait();
    EXPECT_TRUE(moved.succeeded());
    EXPECT_EQ(readText(mountPoint(1) / "folder" / "inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(mountPoint(0) / "folder"));
}

TEST_F(FileOperationsTest, RemovalReportsTheRefusedOneAndEmptiesTheUndoStack) {
    writeText(plain / "r1", "1");
    writeText(plain / "r3", "3");
    fs::create_symlink("r1", plain / "link");
    UndoManager undo;
    // Gives the stack something to lose, so that a count of 0 below means it was emptied.
    undo.push(new QUndoCommand(QStringLiteral("rename")));
    // A path below a file cannot be removed: ENOTDIR.
    Completion done;
    removeItemsInBackground(urls({plain / "link", plain / "r1" / "below", plain / "r3"}), &undo,
                            done.callback());
    // Checked before the wait: the stack is emptied by the call itself, not when the removal
    // finishes.
    EXPECT_EQ(undo.count(), 0);
    const FileOperationResult result = done.wait();
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.urls, urls({plain / "r1" / "below"}));
    // symlink_status looks at the link itself; a plain exists() would follow it and miss a link
    // left behind without its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(plain / "link")));
    EXPECT_EQ(readText(plain / "r1"), "1");  // the link went, never its target
    EXPECT_FALSE(fs::exists(plain / "r3"));
}

// An existing folder is an error here, unlike with std::filesystem::create_directories, which
// accepts it. In the second part neither "gone" nor "x" exists beforehand.
TEST_F(FileOperationsTest, NewFolderOverAnExistingOneFailsAndMissingParentsAreMade) {
    fs::create_directory(plain / "there");
    Completion over;
    createDirectoryInBackground(QString::fromStdString((plain / "there").string()), over.callback());
    EXPECT_EQ(commonCase(over.wait().error), CommonError::Case::fileAlreadyExists);
    Completion deep;
    createDirectoryInBackground(QString::fromStdString((plain / "gone" / "x" / "new").string()),
                                deep.callback());
    const FileOperationResult made = deep.wait();
    EXPECT_TRUE(made.succeeded());
    EXPECT_EQ(made.urls, urls({plain / "gone" / "x" / "new"}));
    EXPECT_TRUE(fs::is_directory(plain / "gone" / "x" / "new"));
}

}  // namespace
}  // namespace cofferix
