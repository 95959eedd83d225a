#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "browser/files/FileUtilities.h"
#include "browser/models/DataSourceModelsPresenter.h"
#include "browser/models/ModelsIterator.h"
#include "browser/testing/MountedLockers.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "core/CXCoreError.h"
#include "lockers/runtime/Locker.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "lockers/testing/Uuids.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {

// Found by the failure messages through the state's own namespace.
void PrintTo(const FileViewModel::State& state, std::ostream* out) {
    *out << "state " << static_cast<int>(state.kind())
         << (state.message() ? " " + state.message()->toStdString() : "");
}

namespace {

namespace fs = std::filesystem;
using State = FileViewModel::State;
using Shown = std::pair<QString, std::optional<State>>;

// Something in the mounted locker, `age` seconds old.
struct DiskEntry {
    enum Kind { file, folder, folderLink } kind;
    std::string path;
    int age = 0;
};

FileItem record(const char* name, const char* type, const char* state, const char* id = "",
                std::int64_t size = 0, const char* icon = "") {
    FileItem item;
    item.id = QString::fromLatin1(id);
    item.name = QString::fromUtf8(name);
    item.type = QString::fromLatin1(type);
    item.state = QString::fromLatin1(state);
    item.size = size;
    item.icon = QString::fromLatin1(icon);
    return item;
}

CloudFileModel pending(const char* id, const char* name,
                       std::optional<QString> lockerId = std::nullopt) {
    return {QString::fromLatin1(id), QString::fromLatin1(name), true, 0, std::move(lockerId)};
}

CXCoreSyncFileResult failure(const char* path) {
    return {QStringLiteral("f"), QString::fromLatin1(path),
            CXCoreError::executionError({CXCoreErrorType::cxSyncUnsupportedFileType, {}}),
            CXCoreSyncFileOperation::upload};
}

State failedState() {
    return State::error(failure("x").error->errorDescription());
}

// A real cloud locker mounted through FUSE, its real file database, the user's real cloud-file
// lists; the last sync's failures as the presented locker's store gives them.
class LockerFolderModels : public browsertest::MountedLockers {
protected:
    void mountCloudLocker() {
        ASSERT_NO_FATAL_FAILURE(mountLockers(1, LockerType::cloud));
        ASSERT_EQ(mounted.front()->type(), LockerType::cloud);
        ASSERT_TRUE(fileRecords(0));
        makeUserStores();
    }
    // The user's cloud-file lists and sync results, attached to the settings as at an unlock.
    void makeUserStores() {
        cloudFiles =
            std::make_shared<CloudFilesListHandler>(userId, key, gate, settings, log.logger());
        settings->setCloudFilesListHandler(cloudFiles);
        syncResults = LockerSyncMetadataStorage::create(
            userId, key, {gate, settings, [this] { return presentedUuid(); }, &log.logger()});
        settings->setSyncMetadataStorage(syncResults);
    }
    std::optional<QString> presentedUuid() const {
        const auto& presented = handler->currentlyPresentedLocker();
        return presented ? std::optional(presented->uuid()) : std::nullopt;
    }
    // The presented locker's last run ended with these failures.
    void failWith(const std::vector<CXCoreSyncFileResult>& failures) {
        syncResults->update(CXCoreSyncResult(false, {}, failures), *presentedUuid());
    }
    // Everything made first, then the times set, so a folder keeps its own after its children.
    void write(const std::vector<DiskEntry>& entries) const {
        for (const DiskEntry& entry : entries) {
            const fs::path path = mountPoint(0) / entry.path;
            fs::create_directories(path.parent_path());
            if (entry.kind == DiskEntry::folder) {
                fs::create_directories(path);
            } else if (entry.kind == DiskEntry::folderLink) {
                fs::create_directory_symlink(".", path);
            } else {
                std::ofstream(path, std::ios::binary) << entry.path;
            }
        }
        const auto now = fs::file_time_type::clock::now();
        for (const DiskEntry& entry : entries) {
            if (entry.kind != DiskEntry::folderLink) {
                fs::last_write_time(mountPoint(0) / entry.path,
                                    now - std::chrono::seconds(entry.age));
            }
        }
    }
    DataSourceModelsPresenter presenter(std::size_t index = 0) {
        return DataSourceModelsPresenter(
            mounted.at(index),
            DataSourceModelsPresenter::sourcesOf(
                settings, [this] { return handler->currentlyPresentedLocker(); }, &log.logger()));
    }
    QUrl folderUrl(const std::string& relative) const {
        return fileUrl(relative.empty() ? mountPoint(0) : mountPoint(0) / relative);
    }

    std::shared_ptr<CloudFilesListHandler> cloudFiles;
    std::shared_ptr<LockerSyncMetadataStorage> syncResults;
};

struct PresenterCase {
    const char* name;
    std::vector<DiskEntry> disk;
    std::vector<FileItem> records;
    std::vector<CXCoreSyncFileResult> failed;
    std::vector<CloudFileModel> offloaded;
    std::optional<std::string> directory;
    bool sortByName;
    std::vector<Shown> expected;
    int errors = 0;
};

void PrintTo(const PresenterCase& row, std::ostream* out) {
    *out << row.name;
}

class PresenterCases : public LockerFolderModels,
                       public ::testing::WithParamInterface<PresenterCase> {};

TEST_P(PresenterCases, MergesTheFolderTheRecordsAndTheSyncData) {
    const PresenterCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(mountCloudLocker());
    write(row.disk);
    fileRecords(0)->save(row.records);
    if (!row.failed.empty()) {
        failWith(row.failed);
    }
    cloudFiles->setOffloadedFileList(row.offloaded);
    int errors = 0;
    const std::optional<QUrl> directory =
        row.directory ? std::optional(folderUrl(*row.directory)) : std::nullopt;
    std::vector<Shown> shown;
    for (const FileViewModelPtr& model : presenter().models(
             directory, row.sortByName, [&](const std::exception_ptr&) { ++errors; })) {
        shown.emplace_back(model->fileName(), model->state());
    }
    EXPECT_EQ(shown, row.expected);
    EXPECT_EQ(errors, row.errors);
}

const std::vector<FileItem> kStored = {
    record("cloud.txt", "file", "offloaded", "id-cloud", 7),
    record("dir", "directory", "mixed", "id-dir"),
    record("both.txt", "file", "error", "id-both", 99, "aWNvbg=="),
};

INSTANTIATE_TEST_SUITE_P(
    Rows, PresenterCases,
    ::testing::Values(
        PresenterCase{
            "noFolderNoHandler", {{DiskEntry::file, "a.txt"}}, {}, {}, {}, std::nullopt, false, {}},
        PresenterCase{"storedOnlyAfterTheEntriesFolderOnceFromTheStore",
                      {{DiskEntry::file, "old.txt", 100},
                       {DiskEntry::file, "new.txt", 10},
                       {DiskEntry::folder, "dir", 50},
                       {DiskEntry::file, "both.txt", 30}},
                      kStored,
                      {},
                      {},
                      "",
                      false,
                      {{"new.txt", std::nullopt},
                       {"both.txt", State::error()},
                       {"old.txt", std::nullopt},
                       {"cloud.txt", State::Case::offloaded},
                       {"dir", State::Case::mixed}}},
        PresenterCase{"sortedByName",
                      {{DiskEntry::file, "b10.txt", 10},
                       {DiskEntry::file, "B2.txt", 20},
                       {DiskEntry::file, "a.txt", 30}},
                      {record("c.txt", "file", "offloaded", "id-c")},
                      {},
                      {},
                      "",
                      true,
                      {{"a.txt", std::nullopt},
                       {"B2.txt", std::nullopt},
                       {"b10.txt", std::nullopt},
                       {"c.txt", State::Case::offloaded}}},
        PresenterCase{"hiddenSyncNamesLeftOut",
                      {{DiskEntry::file, ".hidden", 10},
                       {DiskEntry::file, ".DS_Store", 20},
                       {DiskEntry::folder, ".cxsync", 30},
                       {DiskEntry::file, "._sync_x", 40},
                       {DiskEntry::file, ".a.cx~sync", 50}},
                      {},
                      {},
                      {},
                      "",
                      false,
                      {{".hidden", std::nullopt}}},
        PresenterCase{"aFailureMarksItsFolderAndNotANameThatEndsLikeIt",
                      {{DiskEntry::file, "dir/a.txt", 10},
                       {DiskEntry::file, "dir/ba.txt", 20},
                       {DiskEntry::folder, "dir2", 30},
                       {DiskEntry::folder, "dir", 40}},
                      {},
                      {failure("dir/a.txt")},
                      {},
                      "",
                      false,
                      {{"dir2", std::nullopt}, {"dir", failedState()}}},
        PresenterCase{"aFailureMarksTheFileWhileItsFolderIsShown",
                      {{DiskEntry::file, "dir/a.txt", 10}, {DiskEntry::file, "dir/ba.txt", 20}},
                      {},
                      {failure("dir/a.txt")},
                      {},
                      "dir",
                      false,
                      {{"a.txt", failedState()}, {"ba.txt", std::nullopt}}},
        PresenterCase{"anOffloadRequestShowsSyncingOverAnError",
                      {{DiskEntry::file, "both.txt", 10}},
                      {record("both.txt", "file", "onloaded", "id-both")},
                      {failure("both.txt")},
                      {pending("id-both", "both.txt")},
                      "",
                      false,
                      {{"both.txt", State::Case::syncing}}},
        PresenterCase{"aPendingEntryOfAnotherLockerOrFolderMarksNothing",
                      {{DiskEntry::folder, "Photos", 10}, {DiskEntry::folder, "dir", 20}},
                      {},
                      {},
                      {pending("x1", "Photos 2/x.jpg"),
                       pending("x2", "dir/x.jpg", lockerstest::kUuidB.toLower())},
                      "",
                      false,
                      {{"Photos", std::nullopt}, {"dir", std::nullopt}}},
        PresenterCase{"aPendingEntryInsideAFolderMarksIt",
                      {{DiskEntry::folder, "Photos", 10}},
                      {},
                      {},
                      {pending("x1", "Photos/x.jpg", lockerstest::kUuidA.toLower())},
                      "",
                      false,
                      {{"Photos", State::Case::syncing}}},
        PresenterCase{"aFolderMissingOnDiskTellsTheHandlerAndKeepsItsRecords",
                      {},
                      {record("cloud/inner.txt", "file", "offloaded", "id-inner"),
                       record("cloud/sub", "directory", "mixed", "id-sub")},
                      {},
                      {},
                      "cloud",
                      false,
                      {{"inner.txt", State::Case::offloaded}, {"sub", State::Case::mixed}},
                      1},
        PresenterCase{"recordsLeavingTheLockerAreSkipped",
                      {},
                      {record("", "file", "offloaded"), record("/etc/passwd", "file", "offloaded"),
                       record("../x", "file", "offloaded"), record("a/../b", "file", "offloaded"),
                       record("./c", "file", "offloaded"), record("d", "file", "offloaded")},
                      {},
                      {},
                      "",
                      false,
                      {{"d", State::Case::offloaded}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockerFolderModels, AListedFileTakesTheStoredIdSizeAndIcon) {
    ASSERT_NO_FATAL_FAILURE(mountCloudLocker());
    write({{DiskEntry::file, "both.txt"}});
    fileRecords(0)->save(kStored);
    const auto models = presenter().models(folderUrl(""), false, {});
    ASSERT_EQ(models.size(), 3u);
    const FileViewModelPtr& both = models.front();
    EXPECT_EQ(both->url(), folderUrl("both.txt"));
    EXPECT_EQ(both->id(), QStringLiteral("id-both"));
    EXPECT_EQ(both->sizeInBytes(), 99);
    EXPECT_EQ(both->iconString(), QStringLiteral("aWNvbg=="));
    EXPECT_EQ(presenter().model(folderUrl("cloud.txt"), folderUrl(""), {})->id(),
              QStringLiteral("id-cloud"));
    EXPECT_FALSE(presenter().model(folderUrl("none.txt"), folderUrl(""), {}));
}

// A folder's listing does not compare every entry with every record.
TEST_F(LockerFolderModels, ThousandsOfRecordsAreMatchedByPath) {
    ASSERT_NO_FATAL_FAILURE(mountCloudLocker());
    std::vector<FileItem> records;
    std::vector<DiskEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        entries.push_back({DiskEntry::file, name, i});
        records.push_back(
            record(name.c_str(), "file", "onloaded", ("id" + std::to_string(i)).c_str()));
    }
    write(entries);
    fileRecords(0)->save(records);
    const auto models = presenter().models(folderUrl(""), false, {});
    ASSERT_EQ(models.size(), 2000u);
    EXPECT_EQ(models.front()->fileName(), QStringLiteral("f0.txt"));
    EXPECT_EQ(models.front()->id(), QStringLiteral("id0"));
    EXPECT_EQ(models.back()->id(), QStringLiteral("id1999"));
}

// The failures are the presented locker's: a presenter of another locker applies none.
TEST_F(LockerFolderModels, FailuresOfThePresentedLockerMarkNoOtherLocker) {
    ASSERT_NO_FATAL_FAILURE(mountLockers(2, LockerType::cloud));
    makeUserStores();
    ASSERT_EQ(handler->currentlyPresentedLocker(), mounted.front());
    std::ofstream(mountPoint(0) / "a.txt") << "a";
    std::ofstream(mountPoint(1) / "a.txt") << "b";
    failWith({failure("a.txt")});
    const auto presented = presenter(0).models(fileUrl(mountPoint(0)), false, {});
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented.front()->state(), failedState());
    const auto other = presenter(1).models(fileUrl(mountPoint(1)), false, {});
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other.front()->state());
}

// File modes bind this thread while the scope lives, also when the tests run as root:
// capabilities are per thread, and the permitted set keeps the override for the restore.
class FileModesBindThisThread {
public:
    FileModesBindThisThread() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct bound[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(m_saved), std::end(m_saved), std::begin(bound));
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            bound[cap / 32].effective &= ~(1u << (cap % 32));
        }
        m_dropped = ::syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~FileModesBindThisThread() {
        if (m_dropped) {
            (void)::syscall(SYS_capset, &m_header, m_saved);
        }
    }
    FileModesBindThisThread(const FileModesBindThisThread&) = delete;
    FileModesBindThisThread& operator=(const FileModesBindThisThread&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_dropped = false;
};

TEST_F(LockerFolderModels, AnUnreadableFolderOnTheRootDiskTellsTheHandlerOnce) {
    ASSERT_NO_FATAL_FAILURE(mountCloudLocker());
    const fs::path folder = plainFolder("closed");
    std::ofstream(folder / "inside.txt") << "x";
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    int errors = 0;
    std::vector<FileViewModelPtr> models;
    {
        const FileModesBindThisThread bound;
        models = presenter().models(fileUrl(folder), false, [&](const auto&) { ++errors; });
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(errors, 1);
}

class ModelsIteratorTest : public LockerFolderModels {
protected:
    std::vector<QString> collect(const std::vector<FileViewModelPtr>& models, const State& wanted) {
        int completions = 0;
        std::vector<QString> names;
        ModelsIterator{mounted.front(), presenter()}.collectFiles(
            models, wanted, [&](std::vector<FileViewModelPtr> files) {
                ++completions;
                for (const FileViewModelPtr& file : files) {
                    names.push_back(QString::fromStdString(
                        localPath(file->url()).lexically_relative(mountPoint(0)).string()));
                }
            });
        EXPECT_EQ(completions, 1);
        return names;
    }
};

TEST_F(ModelsIteratorTest, CollectsTheFilesBelowTheSelectionWhoseStateDiffers) {
    ASSERT_NO_FATAL_FAILURE(mountCloudLocker());
    // In "top": the link (made now), then "a", then near.txt.
    write({{DiskEntry::file, "on.txt"},
           {DiskEntry::file, "off.txt"},
           {DiskEntry::file, "plain.txt"},
           {DiskEntry::file, "top/a/b/deep.txt", 10},
           {DiskEntry::file, "top/a/b/deeper.txt", 20},
           {DiskEntry::folder, "top/a", 50},
           {DiskEntry::file, "top/near.txt", 100},
           {DiskEntry::folderLink, "top/loop"}});
    fileRecords(0)->save({record("on.txt", "file", "onloaded", "id-on"),
                          record("off.txt", "file", "offloaded", "id-off"),
                          record("top/cloudonly", "directory", "mixed", "id-cloudonly"),
                          record("top/a/b/gone.txt", "file", "offloaded", "id-gone")});
    const auto root = presenter().models(folderUrl(""), true, {});
    ASSERT_EQ(root.size(), 4u);  // off, on, plain, top
    EXPECT_EQ(collect(root, State::Case::offloaded),
              (std::vector<QString>{"on.txt", "plain.txt", "top/loop", "top/a/b/deep.txt",
                                    "top/a/b/deeper.txt", "top/near.txt", "top/cloudonly"}));
    EXPECT_EQ(collect(root, State::Case::onloaded),
              (std::vector<QString>{"off.txt", "plain.txt", "top/loop", "top/a/b/deep.txt",
                                    "top/a/b/deeper.txt", "top/a/b/gone.txt", "top/near.txt",
                                    "top/cloudonly"}));
    EXPECT_TRUE(collect({}, State::Case::offloaded).empty());
}

}  // namespace
}  // namespace cofferix
