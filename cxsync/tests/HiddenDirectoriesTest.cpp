/*
 * Checks the helpers that make the hidden sync folder and its journals and icons subfolders below
 * a root, against a real temporary directory. Repeated calls have to return the same path, a
 * subfolder call has to make its missing parent, and a plain file where the folder belongs has to
 * give an error. Each test gets its own fixture object, so it starts with its own TempDir.
 */
#include "sync/common/HiddenDirectories.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"
#include "cxfs/FilesystemException.h"

namespace cxsync::test {

using cxtest::TempDir;
namespace {

namespace fs = std::filesystem;
using namespace cxsync::common;

class HiddenDirectoriesTest : public ::testing::Test {
protected:
    cxfs::AbsolutePath root() const { return cxfs::AbsolutePath(m_dir.path().string()); }
    TempDir m_dir;
};

TEST_F(HiddenDirectoriesTest, EachFolderIsMadeOnceAndTheSamePathReturned) {
    const auto hidden = createHiddenSyncDirectory(root());
    EXPECT_EQ(hidden.utf8(), (m_dir / ".cxsync").string());
    EXPECT_EQ(createHiddenSyncDirectory(root()), hidden);

    const auto journals = createJournalsDirectory(root());
    EXPECT_EQ(journals.utf8(), (m_dir / ".cxsync" / "journals").string());
    EXPECT_EQ(createJournalsDirectory(root()), journals);

    const auto icons = createIconsDirectory(root());
    EXPECT_EQ(icons.utf8(), (m_dir / ".cxsync" / "icons").string());
    EXPECT_EQ(createIconsDirectory(root()), icons);
    EXPECT_TRUE(fs::is_directory(icons.native()));
}

TEST_F(HiddenDirectoriesTest, SubfolderCreatesTheHiddenFolderFirst) {
    // Nothing has made .cxsync yet, so this one call must create both levels, and it must not
    // create the icons folder beside them.
    createJournalsDirectory(root());
    EXPECT_TRUE(fs::is_directory(m_dir / ".cxsync" / "journals"));
    EXPECT_FALSE(fs::exists(m_dir / ".cxsync" / "icons"));
}

TEST_F(HiddenDirectoriesTest, AFileInTheWayFailsWithTheFolderError) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // call below meets it.
    std::ofstream(m_dir / ".cxsync") << "not a folder";
    try {
        createJournalsDirectory(root());
        FAIL() << "made a folder below a file";
    } catch (const cxfs::FilesystemException& error) {
        EXPECT_EQ(error.errorType(), 63u);
    }
    EXPECT_THROW(createHiddenSyncDirectory(root()), cxfs::FilesystemException);
    EXPECT_TRUE(fs::is_regular_file(m_dir / ".cxsync"));
}

}  // namespace
}  // namespace cxsync::test
