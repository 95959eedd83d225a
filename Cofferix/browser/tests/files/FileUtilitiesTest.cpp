/*
 * Checks the helpers that list a folder, size one file and add up the files below a folder, on
 * files made in a temporary directory. The fixture's write() makes files of a chosen size, so the
 * expected totals follow from its arguments. The running total is passed by reference and added
 * to, and several tests check that a failure leaves it untouched.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "browser/files/FileUtilities.h"
#include "common/CommonError.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

class FileUtilitiesTest : public ::testing::Test {
protected:
    fs::path root() const { return fs::path(m_scratch.path().toStdString()); }
    fs::path write(const fs::path& relative, std::size_t size) {
        const fs::path path = root() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    static QUrl url(const fs::path& path) { return fileUrl(path); }

    // Each test gets a new fixture and so a new directory, which is deleted with its content when
    // the fixture goes.
    QTemporaryDir m_scratch;
};

TEST_F(FileUtilitiesTest, EmptyFolderAddsNothingAndAnUnlistableOneThrows) {
    fs::create_directory(root() / "empty");
    // Starting from 7 and not 0 shows that the function adds to the total and does not overwrite
    // it.
    std::int64_t total = 7;
    addFileSizesRecursively(url(root() / "empty"), total, false);
    EXPECT_EQ(total, 7);

    write("closed/a", 3);
    fs::permissions(root() / "closed", fs::perms::none);
    if (::geteuid() == 0) {
        // root lists any folder: a missing one stands in for the unlistable one.
        fs::permissions(root() / "closed", fs::perms::owner_all);
        fs::remove_all(root() / "closed");
        EXPECT_THROW(contentsOfDirectoryWithoutHidden(url(root() / "closed")), fs::filesystem_error);
    } else {
        EXPECT_THROW(contentsOfDirectoryWithoutHidden(url(root() / "closed")), fs::filesystem_error);
        EXPECT_THROW(addFileSizesRecursively(url(root() / "closed"), total, false),
                     fs::filesystem_error);
        // Without its permissions back, the folder could not be listed and the temporary directory
        // could not be cleared.
        fs::permissions(root() / "closed", fs::perms::owner_all);
    }
    EXPECT_EQ(total, 7);
}

// The skip test has to be asked before the file is looked at, since a missing file throws as soon
// as its size is read.
TEST_F(FileUtilitiesTest, SkippedFileAddsNothingEvenWhenMissing) {
    const SkipTest skipAll = [](const QUrl&) { return true; };
    std::int64_t total = 0;
    addFileSizesRecursively(url(root() / "missing"), total, false, skipAll);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(fileSize(url(root() / "missing"), false, skipAll), 0);
    EXPECT_THROW(fileSize(url(root() / "missing"), false), fs::filesystem_error);
}

TEST_F(FileUtilitiesTest, MissingSizeThrowsUnlessAllowed) {
    // A pipe exists but has no file size: it counts as 0 when that is allowed and is an error
    // otherwise.
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(fileSize(url(root() / "pipe"), true), 0);
    try {
        fileSize(url(root() / "pipe"), false);
        // Without this the test would pass when nothing is thrown.
        ADD_FAILURE() << "no error";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::unknown);
    }
}

// The files give 10 + 20 + 5 = 35 and the link adds the length of its target "sub", 3, so 38 in
// total. The listing leaves out the hidden file and does not descend into "sub".
TEST_F(FileUtilitiesTest, HiddenFilesAreCountedButNotListed) {
    write("folder/.hidden", 10);
    write("folder/shown", 20);
    write("folder/sub/deeper", 5);
    fs::create_symlink("sub", root() / "folder" / "link");
    std::int64_t total = 0;
    addFileSizesRecursively(url(root() / "folder"), total, false);
    // The link counts as its own size, never as the folder it names.
    EXPECT_EQ(total, 35 + static_cast<std::int64_t>(fs::read_symlink(root() / "folder/link")
                                                         .native()
                                                         .size()));
    QStringList names;
    for (const QUrl& entry : contentsOfDirectoryWithoutHidden(url(root() / "folder"))) {
        names << entry.fileName();
    }
    // A directory is listed in no fixed order.
    names.sort();
    EXPECT_EQ(names, QStringList({"link", "shown", "sub"}));
}

// Even if both files are met before the pipe, their 30 bytes must not reach the total of 100. Once
// missing sizes are allowed, the pipe counts as 0 and the total is 100 + 10 + 20 = 130.
TEST_F(FileUtilitiesTest, FailureInsideAFolderLeavesTheTotalAsItWas) {
    write("folder/a", 10);
    write("folder/b", 20);
    ASSERT_EQ(::mkfifo((root() / "folder" / "pipe").c_str(), 0600), 0);
    std::int64_t total = 100;
    EXPECT_THROW(addFileSizesRecursively(url(root() / "folder"), total, false), CommonError);
    EXPECT_EQ(total, 100);
    addFileSizesRecursively(url(root() / "folder"), total, true);
    EXPECT_EQ(total, 130);
}

TEST_F(FileUtilitiesTest, NamesThatAreNotUtf8AreTheirBytes) {
    // A lone 0xE9 at the end is not valid UTF-8, so a trip through ordinary text decoding would
    // lose the name.
    const fs::path odd = root() / std::string("caf\xE9");
    std::ofstream(odd, std::ios::binary) << "12345";
    const QList<QUrl> entries = contentsOfDirectoryWithoutHidden(url(root()));
    // Has to hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(fileSize(entries.front(), false), 5);
    // The URL must lead back to the very same bytes, or the file could be listed but not opened.
    EXPECT_EQ(localPath(entries.front()), odd);
    fs::remove(odd);  // QTemporaryDir cannot name it
}

}  // namespace
}  // namespace cofferix
