// The interface's local file operations over the real core: no session needed.
#include <sys/stat.h>

#include <algorithm>

#include "shared/SharedInterface.h"
#include "support/TempDir.h"

namespace {

using sharedtest::coreError;
using sharedtest::expectError;
using sharedtest::kAccountError;
using sharedtest::SharedInterface;

const std::string kLockerId = "3f0c2a8e-6b1d-4c9a-8e2f-5d7b9a1c3e40";

void write(const std::filesystem::path& path, const std::string& content) {
    // Creates the parent folders as needed, so nested files can be written in any order.
    std::filesystem::create_directories(path.parent_path());
    cxtest::writeFile(path, content);
}

// The folder's listing as paths below it, sorted.
std::vector<std::string> names(const CXLockerFileInfoList& list,
                               const std::filesystem::path& root) {
    std::vector<std::string> paths;
    for (const auto& file : list.files) {
        // Works on the text of the paths alone, without touching the disk or resolving links.
        paths.push_back(std::filesystem::path(file.path).lexically_relative(root).string());
    }
    // The expected lists are in sorted order, so the order in which the core lists entries does
    // not matter.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class LocalFiles : public SharedInterface {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand, before
        // anything else.
        SharedInterface::SetUp();
        const auto& root = folder.path();
        write(root / "a.txt", "a");
        write(root / "sub" / "b.txt", "bb");
        write(root / "sub" / "deeper" / "c.txt", "ccc");
        write(root / ".hidden", "h");
        write(root / ".DS_Store", "d");
        write(root / "sub" / ".DS_Store", "d");
        write(root / ".cxsync" / "journals" / "j.db", "j");
        // Relative targets are resolved from the folder of the link, so both links lead to
        // existing entries. A listing that followed them would show a.txt again and the content of
        // sub a second time.
        std::filesystem::create_symlink("a.txt", root / "link");
        std::filesystem::create_directory_symlink("sub", root / "sublink");
        // Opening a FIFO for reading blocks until a writer appears, so a listing that opened
        // entries could hang. One lies at the top and one in a subfolder, to be met at greater
        // depths too. A failed assertion in SetUp keeps the test body from running.
        ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((root / "sub" / "pipe").c_str(), 0600), 0);
    }

    cxtest::TempDir folder;
};

struct DepthCase {
    // 0 lists the folder's own entries and each step more opens one further level: at 1 the folder
    // sub/deeper appears, at 2 its file does. -1 sets no limit.
    std::int32_t depth;
    std::vector<std::string> listed;
};

void PrintTo(const DepthCase& c, std::ostream* out) {
    *out << "depth " << c.depth;
}

class Depths : public LocalFiles, public testing::WithParamInterface<DepthCase> {};

INSTANTIATE_TEST_SUITE_P(
    ListLocalFiles, Depths,
    testing::Values(DepthCase{0, {"a.txt", "sub"}},
                    DepthCase{1, {"a.txt", "sub", "sub/b.txt", "sub/deeper"}},
                    DepthCase{2, {"a.txt", "sub", "sub/b.txt", "sub/deeper", "sub/deeper/c.txt"}},
                    DepthCase{-1,
                              {"a.txt", "sub", "sub/b.txt", "sub/deeper", "sub/deeper/c.txt"}}));

// Dotfiles, the sync folder, symbolic links and FIFOs are never listed, at any depth.
TEST_P(Depths, ListsVisibleFilesAndFoldersOnly) {
    const auto& c = GetParam();
    const auto listed = core->listLocalFiles(folder.path().string(), c.depth);
    ASSERT_FALSE(listed.error.has_value()) << listed.error->message;
    EXPECT_EQ(names(listed, folder.path()), c.listed);
}

TEST_F(LocalFiles, FileFactsAreRead) {
    const auto listed = core->listLocalFiles(folder.path().string(), 0);
    for (const auto& file : listed.files) {
        // Depth 0 gives just a.txt and sub, so whatever is not a.txt must be the directory.
        const bool isFile = file.path.ends_with("a.txt");
        EXPECT_EQ(file.type, isFile ? CXFileType::file : CXFileType::directory) << file.path;
        EXPECT_FALSE(file.hidden);
        EXPECT_FALSE(file.offloaded);
        EXPECT_FALSE(file.error.has_value());
        // 0 is what the record of a missing file carries, so an existing entry must have another
        // value.
        EXPECT_NE(file.localId, 0);
    }
    const auto info = core->getFileInfo((folder.path() / "sub" / "b.txt").string());
    ASSERT_FALSE(info.error.has_value()) << info.error->message;
    EXPECT_EQ(info.type, CXFileType::file);
    // SetUp wrote the two characters "bb" into this file.
    EXPECT_EQ(info.size, 2);
    EXPECT_FALSE(info.vexoId.has_value());
}

TEST_F(LocalFiles, AMissingFolderListsNothingWithoutError) {
    // A missing folder counts as an empty one here, while asking for a single missing file does
    // give an error. The listing alone thus does not tell a missing folder from an empty one.
    const auto listed = core->listLocalFiles((folder.path() / "missing").string(), -1);
    EXPECT_TRUE(listed.files.empty());
    EXPECT_FALSE(listed.error.has_value());
}

TEST_F(LocalFiles, AMissingFileGivesAnEmptyRecordAndTheError) {
    const auto info = core->getFileInfo((folder.path() / "missing").string());
    EXPECT_TRUE(info.error.has_value());
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.localId, 0);
}

// The journal is looked for first, even without a session.
TEST_F(LocalFiles, ARevertWithoutAJournalNamesItsPath) {
    const auto journal = folder.path() / ".cxsync" / "journals";
    // SetUp put a journal file in this folder, so it has to go before the revert.
    std::filesystem::remove_all(journal);
    const auto reverted = core->forceRevertFiles(kLockerId, folder.path().string(), {"b", "a"});
    ASSERT_TRUE(reverted.error.has_value());
    // No session is open either, which elsewhere gives 701006. Getting this code instead shows
    // which check comes first.
    EXPECT_EQ(reverted.error->code, 701009);
    EXPECT_NE(reverted.error->message.find("Could not found a journal at '" + journal.string()),
              std::string::npos)
        << reverted.error->message;
    EXPECT_TRUE(reverted.files.empty());
}

TEST_F(LocalFiles, NoThumbnailsAskedGivesAnEmptyList) {
    const auto thumbnails = core->getThumbnails({}, folder.path().string());
    EXPECT_TRUE(thumbnails.thumbnails.empty());
    EXPECT_FALSE(thumbnails.error.has_value());
}

// Needs no files, so it runs on the base fixture. The call still returns a full record beside the
// error, with its numbers at zero.
TEST_F(SharedInterface, QuotasWithoutASessionAreZerosAndTheAccountError) {
    const auto quotas = core->getUserQuotas();
    expectError(quotas.error, 701006, kAccountError);
    EXPECT_EQ(quotas.freeBytes, 0);
    EXPECT_EQ(quotas.usedBytes, 0);
    EXPECT_EQ(quotas.totalBytes, 0);
}

TEST_F(SharedInterface, SyncsBeforeAnIdentityFail) {
    const auto noSession = core->lockerSyncNoLoad(kLockerId, "/tmp", nullptr);
    // Both stages fail with the same code, 701006, so only the message tells a missing session
    // from a missing identity.
    expectError(noSession.error, 701006, kAccountError);
    EXPECT_FALSE(noSession.syncCompleted);
    // Opens a session but sets no identity, which takes the next sync past the first check and
    // into the second.
    openSession();
    const auto noIdentity = core->lockerSyncLoad(kLockerId, "/tmp", nullptr, {}, {});
    // This kind of sync returns its outcome nested in syncResult, whereas the one above returns it
    // directly.
    expectError(noIdentity.syncResult.error, 701006, sharedtest::kIdentityError);
}

}  // namespace
