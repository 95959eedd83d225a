// The thumbnail update against the emulator's vaults and cloud-storage services, over real
// locker folders, icon caches and pictures.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/LockerData.h"
#include "cxcs/v1/Icons.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileInfo.h"
#include "cxfs/VexoAttr.h"
#include "cxutil/Progress.h"
#include "icons/ThumbnailUpdate.h"
#include "icons_db/IconDB.h"
#include "support/ExpectThrow.h"
#include "support/LockerFolder.h"
#include "support/LogCapture.h"
#include "support/OpenWatch.h"
#include "support/SyncUser.h"
#include "support/TempDir.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "thumbnailer/Thumbnailer.h"
#include "transfer/FilePush.h"
#include "vaults/VaultsTree.h"

namespace {

using cxcore::sync::LockerData;
using cxcs::v1::IconPreview;

// A picture in the plain PPM form: a header and the RGB bytes.
std::string picture(int width, int height, unsigned char shade) {
    // The header's length depends on the digits of the size: for 40 by 40 it is 13 bytes, and with
    // 1600 pixels of 3 bytes the file has 4813.
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // Red is the shade throughout, green follows the pixel index and blue the row. In a picture
    // 300 wide, pixel 300 starts row 1 and gets (shade, 44, 1). Two pictures of one size therefore
    // differ by their shade alone, which is enough to change the checksum.
    for (int i = 0; i < width * height; ++i) {
        bytes.push_back(static_cast<char>(shade));
        bytes.push_back(static_cast<char>(i % 256));
        bytes.push_back(static_cast<char>((i / width) % 256));
    }
    return bytes;
}

// An offloaded placeholder: the file emptied, its attribute holding the flag and the real size.
void makePlaceholder(const std::filesystem::path& path, std::size_t size) {
    cxtest::writeFile(path, "");
    const cxfs::FileHandle handle(cxfs::AbsolutePath(path),
                                  cxfs::AccessFlag::Read | cxfs::AccessFlag::WriteAttributes,
                                  cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
    cxfs::setVexoAttr(
        handle, cxfs::VexoAttr(cxfs::VexoFileFlag::Offloaded, cxfs::PinState::Unpinned,
                               cxfs::TypeLocalFileID(0), cxfs::TypeFileSize(size), std::nullopt));
}

cxuuid::CloudFileID objectOf(const cxsync::IconsReference& reference) {
    // Throws std::bad_variant_access if the reference's url holds something other than a cloud
    // file id.
    return std::get<cxuuid::CloudFileID>(reference.url);
}

// A signed-in user of the emulator with one cloud locker whose tree lists the files written into
// this device's locker folder; a second folder stands for another device.
class ThumbnailUpdateTest : public ::testing::Test {
protected:
    // Writes the file into the device's folder and lists it in the tree to be published.
    cxsync::TreeMetadataNode addFile(const std::string& name, const std::string& content) {
        return addFile(name, content, m_device.path());
    }
    cxsync::TreeMetadataNode addFile(const std::string& name, const std::string& content,
                                     const std::filesystem::path& device) {
        cxtest::writeFile(device / name, content);
        // The node gets a random object id that no upload backs, since the icon step works from
        // local files. Its time is a fixed value, while the file keeps the time at which it was
        // written.
        auto node = synctest::fileNode(name, cxuuid::CloudFileID(cxuuid::makeUuidV4()), 1700000000,
                                       content);
        // Nodes gather here until publishTree() copies them into the tree, so files have to be
        // added before that call to be listed.
        m_nodes.push_back(node);
        return node;
    }

    // The node with other content.
    static cxsync::TreeMetadataNode withContent(const cxsync::TreeMetadataNode& node,
                                                const std::string& content) {
        auto changed = synctest::fileNode(node.path.utf8(), *node.url, node.modtime, content);
        // Restoring the id makes this the same file with a new checksum. With another id it would
        // look like one file removed and another added.
        changed.id = node.id;
        return changed;
    }

    // Creates the locker with a tree of the root and the files added so far.
    void publishTree() {
        auto tree = synctest::rootOnlyTree();
        for (const auto& node : m_nodes) {
            tree.tree.emplace(node.path, node);
        }
        // Sets m_locker, which open() and writeTree() use, so this has to run before the first
        // sync().
        m_locker = m_user.createLocker(tree, "Photos");
    }

    // The two counters cover one sync alone, and the context is kept so that a test can look at
    // its icon cache and reference afterwards.
    struct Outcome {
        bool updated = false;
        std::size_t uploads = 0;
        std::size_t downloads = 0;
        std::shared_ptr<LockerData> locker;
    };

    // One sync's icon step on a device: a fresh context, the update, then the tree item written
    // with the nodes and the icons reference the context ends with.
    Outcome sync(const std::filesystem::path& device,
                 const std::function<void(LockerData&)>& before = {}) {
        Outcome outcome;
        // Each sync opens a new context, so what carries over from one to the next is the icon
        // cache in the device's folder and the tree item written at the end.
        outcome.locker = open(device);
        if (before) {
            // Runs between opening and updating, so a test can change the context's tree as the
            // file part of a sync would have done.
            before(*outcome.locker);
        }
        // The request log grows over the whole test and is shared by both devices, so the step's
        // own traffic is the difference between two readings.
        const std::size_t uploadsBefore = uploads();
        const std::size_t downloadsBefore = downloads();
        const auto progress = cxutil::Progress::create();
        outcome.updated = cxcore::sync::updateThumbnail(outcome.locker, m_user.cloud, progress);
        // Holds for updates that return false as well; progress remains unfinished only when the
        // update throws.
        EXPECT_TRUE(progress->isFinished());
        outcome.uploads = uploads() - uploadsBefore;
        outcome.downloads = downloads() - downloadsBefore;
        // Written whether or not the update changed something. This is also how nodes altered by
        // the hook reach the service, so that a later sync on either device starts from them.
        writeTree(*outcome.locker, outcome.locker->getTreeIconsReference());
        return outcome;
    }

    // The locker's tree item: the context's nodes with that icons reference.
    void writeTree(const LockerData& locker,
                   const std::optional<cxsync::IconsReference>& icons) const {
        cxcore::vaults_v2::VaultsTree tree;
        tree.tree = locker.getSyncTree()->getNativeTree();
        tree.icons = icons;
        m_user.writeTree(m_locker, tree);
    }

    std::shared_ptr<LockerData> open(const std::filesystem::path& device) const {
        return std::make_shared<LockerData>(m_locker, cxfs::AbsolutePath(device), m_user.account,
                                            m_user.vaults, m_user.cloud);
    }

    // Objects uploaded by this user so far.
    std::size_t uploads() const { return m_user.requests("/v1/urls/uploads").size(); }
    // Counts requests for a download URL, not finished transfers, so a fetch whose GET fails still
    // adds one.
    std::size_t downloads() const { return m_user.requests("/v1/urls/downloads").size(); }

    // Uses the thumbnailer directly with size 256 and JPEG. Expected entries are compared byte by
    // byte, so these settings must match those of the update, and rendering the same file twice
    // must give the same bytes.
    static std::vector<std::uint8_t> thumbnailOf(const std::filesystem::path& file) {
        return thumbnailer::getThumbnail(file, thumbnailer::ImgSize::Size256,
                                         thumbnailer::ImgFormat::Jpeg)
            .data;
    }

    static IconPreview entryOf(const cxsync::TreeMetadataNode& node,
                               const std::filesystem::path& device) {
        // The node must have a checksum, and the device must hold the real picture: the icon is
        // rendered from the local file at the moment of the call.
        return IconPreview{node.id.bytes(), thumbnailOf(device / node.path.native()),
                           *node.checksum};
    }

    std::vector<IconPreview> remoteList(const cxsync::IconsReference& reference) const {
        // Makes a real download that the emulator records. It does not disturb Outcome's counters
        // as long as it is called outside sync().
        return cxcs::v1::downloadIcons(objectOf(reference), reference, m_user.cloud);
    }

    static std::vector<IconPreview> cacheOf(const LockerData& locker) {
        return locker.getIconDB()->getAll();
    }

    synctest::SyncUser m_user;
    cxuuid::LockerID m_locker;
    // Shared by both devices, because there is one tree: a file added for any folder is listed for
    // all of them.
    std::vector<cxsync::TreeMetadataNode> m_nodes;
    cxtest::TempDir m_device;
    cxtest::TempDir m_otherDevice;
};

TEST_F(ThumbnailUpdateTest, FirstSyncRendersEveryPictureAndUploadsOnce) {
    // One picture is larger than the 256 thumbnail size and the other smaller, so scaling down and
    // small sources are both covered.
    const auto red = addFile("red.ppm", picture(300, 200, 200));
    const auto blue = addFile("blue.ppm", picture(40, 40, 10));
    publishTree();

    const auto first = sync(m_device.path());

    EXPECT_TRUE(first.updated);
    EXPECT_EQ(first.uploads, 1u);
    const auto reference = first.locker->getTreeIconsReference();
    ASSERT_TRUE(reference);
    // The cache must carry the same reference as the tree; that match is what lets the next sync
    // recognise its cache as current.
    EXPECT_EQ(first.locker->getIconDB()->getReference(), reference);
    // Tree order: by path.
    const std::vector<IconPreview> expected{entryOf(blue, m_device.path()),
                                            entryOf(red, m_device.path())};
    EXPECT_EQ(remoteList(*reference), expected);
    EXPECT_EQ(cacheOf(*first.locker).size(), 2u);
}

TEST_F(ThumbnailUpdateTest, UnchangedSyncReusesTheCacheWithoutTraffic) {
    addFile("a.ppm", picture(64, 64, 1));
    addFile("b.ppm", picture(64, 32, 2));
    publishTree();
    const auto first = sync(m_device.path());
    ASSERT_TRUE(first.updated);
    const auto cached = cacheOf(*first.locker);

    const auto second = sync(m_device.path());

    EXPECT_FALSE(second.updated);
    EXPECT_EQ(second.uploads, 0u);
    // Even the remote list is not fetched, since the reference in the tree equals the one stored
    // with the cache.
    EXPECT_EQ(second.downloads, 0u);
    EXPECT_EQ(second.locker->getTreeIconsReference(), first.locker->getTreeIconsReference());
    EXPECT_EQ(cacheOf(*second.locker), cached);
}

TEST_F(ThumbnailUpdateTest, OneChangedFileIsTheOnlyOneRenderedAgain) {
    const auto kept = addFile("kept.ppm", picture(64, 64, 1));
    const auto changing = addFile("changing.ppm", picture(64, 64, 2));
    publishTree();
    const auto first = sync(m_device.path());
    const auto oldReference = *first.locker->getTreeIconsReference();

    // The kept file's cached entry is made a marker: were it rendered again, it would not stay.
    auto marker = entryOf(kept, m_device.path());
    // Three bytes that no rendering would yield, while id and checksum stay right, so the entry
    // still counts as valid for the file.
    marker.icon = {1, 2, 3};
    auto cache = cacheOf(*first.locker);
    for (auto& entry : cache) {
        if (entry.file_id == kept.id.bytes()) {
            entry = marker;
        }
    }
    first.locker->getIconDB()->wipeOut();
    // Stored under the old reference again, because that is the one in the tree; under another one
    // the cache would not pass as current and the marker could be replaced from the remote list.
    first.locker->getIconDB()->set(oldReference, cache);

    const std::string newContent = picture(80, 20, 99);
    cxtest::writeFile(m_device.path() / "changing.ppm", newContent);
    const auto changed = withContent(changing, newContent);
    const auto second = sync(m_device.path(), [&](LockerData& locker) {
        // A failed ASSERT inside the lambda leaves the lambda only; the sync around it would still
        // go on.
        ASSERT_TRUE(locker.getSyncTree()->remove(changing));
        locker.getSyncTree()->add(changed);
    });

    EXPECT_TRUE(second.updated);
    EXPECT_EQ(second.uploads, 1u);
    const auto reference = *second.locker->getTreeIconsReference();
    EXPECT_NE(objectOf(reference), objectOf(oldReference));
    // A changed list gets a new object and also a new key and iv, so no key and iv pair encrypts
    // two different lists.
    EXPECT_NE(reference.key, oldReference.key);
    EXPECT_NE(reference.iv, oldReference.iv);
    // "changing.ppm" sorts before "kept.ppm". The marker turning up in the uploaded list proves
    // that the cached entry was passed on without rendering.
    const std::vector<IconPreview> expected{entryOf(changed, m_device.path()), marker};
    EXPECT_EQ(remoteList(reference), expected);
    EXPECT_EQ(second.locker->getIconDB()->getReference(), reference);
}

TEST_F(ThumbnailUpdateTest, AnotherDevicesReferenceIsTakenOverWithoutUpload) {
    const auto one = addFile("one.ppm", picture(50, 50, 5));
    const auto two = addFile("two.ppm", picture(50, 70, 6));
    publishTree();
    const auto first = sync(m_device.path());
    const auto reference = *first.locker->getTreeIconsReference();
    // The other device holds the same files and an empty cache.
    std::filesystem::copy(m_device.path() / "one.ppm", m_otherDevice.path() / "one.ppm");
    std::filesystem::copy(m_device.path() / "two.ppm", m_otherDevice.path() / "two.ppm");

    const auto other = sync(m_otherDevice.path());

    EXPECT_TRUE(other.updated);
    EXPECT_EQ(other.uploads, 0u);
    // One download brings the icons of both files, as the whole list is a single object.
    EXPECT_EQ(other.downloads, 1u);
    EXPECT_EQ(other.locker->getTreeIconsReference(), reference);
    EXPECT_EQ(other.locker->getIconDB()->getReference(), reference);
    EXPECT_EQ(cacheOf(*other.locker).size(), 2u);
    // The entries are compared with renderings from the first device, where the shared list was
    // made.
    EXPECT_EQ(other.locker->getIconDB()->get(one.id), entryOf(one, m_device.path()));
    EXPECT_EQ(other.locker->getIconDB()->get(two.id), entryOf(two, m_device.path()));
}

TEST_F(ThumbnailUpdateTest, BadTagIsAWarningThenAFullRebuild) {
    const auto file = addFile("file.ppm", picture(30, 30, 7));
    publishTree();
    const auto first = sync(m_device.path());
    ASSERT_TRUE(first.updated);
    ASSERT_TRUE(first.locker->getTreeIconsReference());
    // The tree item names the object with a tag that does not match it.
    cxsync::IconsReference damaged = *first.locker->getTreeIconsReference();
    // Flipping one bit makes authentication fail while the stored object stays intact. The cache
    // still holds the reference with the good tag, so it no longer equals the tree's and the
    // remote list is fetched.
    damaged.tag[0] ^= 1;
    writeTree(*first.locker, damaged);

    // Synchronous logging makes sure the warning is in the capture by the time the text is read.
    cxtest::LogCapture log({"sync"}, cxlog::Level::warning, cxlog::LoggingPolicy::synchronous);
    const auto rebuilt = sync(m_device.path());
    const std::string text = log.text();

    EXPECT_NE(
        text.find("Failed to decrypt downloaded icons! Skipping remote icons. Error message:"),
        std::string::npos)
        << text;
    EXPECT_TRUE(rebuilt.updated) << text;
    EXPECT_EQ(rebuilt.uploads, 1u) << text;
    ASSERT_TRUE(rebuilt.locker->getTreeIconsReference()) << text;
    const auto reference = *rebuilt.locker->getTreeIconsReference();
    EXPECT_NE(objectOf(reference), objectOf(damaged));
    EXPECT_EQ(remoteList(reference), std::vector<IconPreview>{entryOf(file, m_device.path())});
}

TEST_F(ThumbnailUpdateTest, UnrenderableFileHasNoEntryAndCausesNoLaterUpload) {
    const auto photo = addFile("photo.ppm", picture(20, 20, 3));
    addFile("notes.txt", "no picture in here\n");
    publishTree();
    const auto first = sync(m_device.path());
    EXPECT_TRUE(first.updated);
    EXPECT_EQ(cacheOf(*first.locker), std::vector<IconPreview>{entryOf(photo, m_device.path())});

    const auto second = sync(m_device.path());
    EXPECT_FALSE(second.updated);
    // The text file still lacks an entry here. If a missing entry alone counted as a change, every
    // sync would upload a new list.
    EXPECT_EQ(second.uploads, 0u);
}

// Content that starts no picture format is read once in a process, not again at every update.
TEST_F(ThumbnailUpdateTest, ContentThatIsNoPictureIsNotReadAgain) {
    // The verdict on a content lasts as long as the process, so the text has to be unique: a fixed
    // one might already be known from another test, and the first sync would then open nothing.
    const auto unique = cxuuid::NodeID(cxuuid::makeUuidV4()).toString();
    const auto notes = addFile("notes.txt", "notes " + unique + "\n");
    // As a sync leaves it: the file's time is its node's.
    const timespec times[2] = {{notes.modtime, 0}, {notes.modtime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_device.path() / "notes.txt").c_str(), times, 0), 0);
    publishTree();
    {
        // The inner scope ends this watch before the second one starts, so each list holds the
        // opens of one sync.
        const cxsync::test::OpenWatch watch({m_device.path()});
        EXPECT_FALSE(sync(m_device.path()).updated);
        EXPECT_EQ(watch.openedFiles(), std::vector<std::string>{"notes.txt"});
    }
    const cxsync::test::OpenWatch watch({m_device.path()});
    EXPECT_FALSE(sync(m_device.path()).updated);
    // The second sync has a new context, so the knowledge that spares the read cannot come from
    // the first context object.
    EXPECT_EQ(watch.openedFiles(), std::vector<std::string>{});
}

// The push reads a file's content under its checksum: the icon step takes its word that a
// content is no picture and does not open that file, while a picture the push sent is rendered.
TEST_F(ThumbnailUpdateTest, ContentThePushFoundNoPictureIsNotReadAgain) {
    // Unique again, so that the push below is the only possible source of the verdict on this
    // text.
    const auto unique = cxuuid::NodeID(cxuuid::makeUuidV4()).toString();
    const auto notes = addFile("notes.txt", "notes " + unique + "\n");
    const auto red = addFile("red.ppm", picture(30, 20, 200));
    publishTree();
    const auto locker = open(m_device.path());
    for (const auto& node : {notes, red}) {
        const auto path = locker->lockerLocalPath() / node.path;
        const auto task = cxsync::AddLocalTask::create(m_locker, locker->lockerLocalPath(),
                                                       cxfs::FileInfo::fromPath(path),
                                                       node.checksum, std::nullopt);
        cxcore::sync::pushFile(locker->lockerLocalPath(), task, *locker, m_user.cloud);
    }
    // Starts after the pushes, which open both files themselves and would otherwise show up in the
    // list.
    const cxsync::test::OpenWatch watch({m_device.path()});
    EXPECT_TRUE(sync(m_device.path()).updated);
    const auto opened = watch.openedFiles();
    EXPECT_THAT(opened, testing::Not(testing::Contains("notes.txt")));
    EXPECT_THAT(opened, testing::Contains("red.ppm"));
}

TEST_F(ThumbnailUpdateTest, OnlyUnrenderableFilesUploadNothing) {
    addFile("notes.txt", "no picture in here\n");
    publishTree();
    const auto first = sync(m_device.path());
    EXPECT_FALSE(first.updated);
    EXPECT_EQ(first.uploads, 0u);
    // With no icon to store, the tree gets no reference at all instead of one to an empty list.
    EXPECT_FALSE(first.locker->getTreeIconsReference());
}

TEST_F(ThumbnailUpdateTest, RemovedFileIsDroppedFromANewObject) {
    const auto stays = addFile("stays.ppm", picture(20, 20, 3));
    const auto goes = addFile("goes.ppm", picture(20, 20, 4));
    publishTree();
    sync(m_device.path());

    const auto second = sync(m_device.path(), [&](LockerData& locker) {
        // Only the node goes; goes.ppm stays on disk. The tree decides which icons belong in the
        // list, not the contents of the folder.
        ASSERT_TRUE(locker.getSyncTree()->remove(goes));
    });

    EXPECT_TRUE(second.updated);
    EXPECT_EQ(second.uploads, 1u);
    EXPECT_EQ(remoteList(*second.locker->getTreeIconsReference()),
              std::vector<IconPreview>{entryOf(stays, m_device.path())});
}

// A local file that does not hold the node's content: rendering it would store a wrong picture
// under the node's checksum, shared with every device.
struct MismatchCase {
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    // Receives the file's path and the content its node describes, and puts something else in the
    // file's place.
    std::function<void(const std::filesystem::path&, const std::string&)> prepare;
};

class ThumbnailMismatchTest : public ThumbnailUpdateTest,
                              public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(ThumbnailMismatchTest, FileNotHoldingTheNodesContentIsNotRendered) {
    const auto good = addFile("good.ppm", picture(20, 20, 1));
    const std::string content = picture(40, 40, 2);
    addFile("odd.ppm", content);
    // Runs after addFile(), so the node keeps the size and checksum of the original picture while
    // the disk no longer agrees with it.
    GetParam().prepare(m_device.path() / "odd.ppm", content);
    publishTree();

    const auto first = sync(m_device.path());

    EXPECT_TRUE(first.updated);
    // The good picture shows that one unusable file is left out by itself and does not stop the
    // rest of the update.
    EXPECT_EQ(cacheOf(*first.locker), std::vector<IconPreview>{entryOf(good, m_device.path())});
}

INSTANTIATE_TEST_SUITE_P(
    LocalFiles, ThumbnailMismatchTest,
    ::testing::Values(
        MismatchCase{"OffloadedPlaceholder",
                     [](const std::filesystem::path& path, const std::string& content) {
                         // The attribute states the real size, 4813 bytes here, although the file
                         // is empty, so the size it reports cannot tell that the content is away.
                         makePlaceholder(path, content.size());
                     }},
        // Another picture of another size stands where the node's file should be.
        MismatchCase{"OtherSize",
                     [](const std::filesystem::path& path, const std::string&) {
                         // A valid picture that would render without trouble: it has 313 bytes
                         // where the node says 4813, so the difference in size has to rule it out.
                         cxtest::writeFile(path, picture(10, 10, 9));
                     }},
        MismatchCase{"Missing", [](const std::filesystem::path& path,
                                   const std::string&) { std::filesystem::remove(path); }},
        MismatchCase{"Directory",
                     [](const std::filesystem::path& path, const std::string&) {
                         std::filesystem::remove(path);
                         std::filesystem::create_directory(path);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbnailUpdateTest, AllFilesRemovedUploadNothing) {
    const auto one = addFile("one.ppm", picture(20, 20, 1));
    const auto two = addFile("two.ppm", picture(20, 20, 2));
    publishTree();
    const auto first = sync(m_device.path());
    const auto reference = *first.locker->getTreeIconsReference();

    // With the cache current: nothing to do.
    const auto emptied = sync(m_device.path(), [&](LockerData& locker) {
        ASSERT_TRUE(locker.getSyncTree()->remove(one));
        ASSERT_TRUE(locker.getSyncTree()->remove(two));
    });
    // The tree keeps its old reference after this sync, which is what gives the other device below
    // a remote list to fetch.
    EXPECT_FALSE(emptied.updated);
    EXPECT_EQ(emptied.uploads, 0u);

    // With the remote list as the source: the cache is rewritten empty under the tree's reference.
    const auto other = sync(m_otherDevice.path());
    EXPECT_TRUE(other.updated);
    EXPECT_EQ(other.uploads, 0u);
    // The downloaded list still has two entries, but neither belongs to a node of the tree any
    // more, so both are dropped. Storing the reference with the empty cache marks the list as
    // dealt with.
    EXPECT_TRUE(cacheOf(*other.locker).empty());
    EXPECT_EQ(other.locker->getIconDB()->getReference(), reference);
}

TEST_F(ThumbnailUpdateTest, FailedUploadChangesNothing) {
    addFile("a.ppm", picture(20, 20, 1));
    publishTree();
    // With no list of attempts, the fault is meant for every upload, so a retry does not get
    // through either.
    m_user.fault({{"method", "PUT"}, {"path_prefix", "/storage/uploads/"}, {"status", 500}});

    const auto outcome = sync(m_device.path());

    EXPECT_FALSE(outcome.updated);
    EXPECT_FALSE(outcome.locker->getTreeIconsReference());
    // The cache must not take a reference before the object exists, or the next sync would believe
    // its icons were published.
    EXPECT_FALSE(outcome.locker->getIconDB()->getReference());
    EXPECT_TRUE(cacheOf(*outcome.locker).empty());
    // The file prepared for the upload has to be cleared away on failure too, or each failed sync
    // would leave one behind.
    EXPECT_TRUE(std::filesystem::is_empty(m_device.path() / ".cxsync" / "tmp"));
}

// Another device published icons for two files; this device holds each file either with its
// content or as an offloaded placeholder, and the first download of the icons object fails.
struct FailedDownloadCase {
    const char* name;
    // True places the real picture on the second device, false an offloaded placeholder of the
    // same stated size.
    bool firstHere;
    bool secondHere;
};

class ThumbnailFailedDownloadTest : public ThumbnailUpdateTest,
                                    public ::testing::WithParamInterface<FailedDownloadCase> {};

TEST_P(ThumbnailFailedDownloadTest, LeavesCacheAndTreeAsTheyWereAndFetchesLater) {
    const std::string firstContent = picture(40, 40, 1);
    const std::string secondContent = picture(30, 50, 2);
    addFile("first.ppm", firstContent);
    addFile("second.ppm", secondContent);
    publishTree();
    const auto published = sync(m_device.path());
    const auto reference = *published.locker->getTreeIconsReference();
    // Read before the fault is set, so this fetch does not use up the one attempt that is to fail.
    const auto shared = remoteList(reference);
    ASSERT_EQ(shared.size(), 2u);
    const auto place = [&](const char* name, bool here, const std::string& content) {
        if (here) {
            std::filesystem::copy(m_device.path() / name, m_otherDevice.path() / name);
        } else {
            makePlaceholder(m_otherDevice.path() / name, content.size());
        }
    };
    place("first.ppm", GetParam().firstHere, firstContent);
    place("second.ppm", GetParam().secondHere, secondContent);
    m_user.fault({{"method", "GET"},
                  {"path_prefix", "/storage/objects/"},
                  {"attempts", {1}},
                  {"status", 500}});

    const auto failed = sync(m_otherDevice.path());

    // In the OneRenderable case the device could render one icon itself. Publishing that would
    // replace a list of two with a list of one, so after a failed fetch it must upload nothing.
    EXPECT_FALSE(failed.updated);
    EXPECT_EQ(failed.uploads, 0u);
    EXPECT_EQ(failed.locker->getTreeIconsReference(), reference);
    // An empty cache without a reference is what makes the next sync try the download again.
    EXPECT_FALSE(failed.locker->getIconDB()->getReference());
    EXPECT_TRUE(cacheOf(*failed.locker).empty());
    // The shared object still reads the same. This is a second GET, which goes through because the
    // fault covers attempt 1 only.
    EXPECT_EQ(remoteList(reference), shared);

    const auto later = sync(m_otherDevice.path());

    EXPECT_TRUE(later.updated);
    EXPECT_EQ(later.uploads, 0u);
    EXPECT_EQ(later.downloads, 1u);
    EXPECT_EQ(later.locker->getIconDB()->getReference(), reference);
    // Both files have an icon now, even those offloaded here: a matching entry from the remote
    // list needs no local content.
    EXPECT_EQ(cacheOf(*later.locker).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Devices, ThumbnailFailedDownloadTest,
                         ::testing::Values(FailedDownloadCase{"AllOffloaded", false, false},
                                           FailedDownloadCase{"OneRenderable", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbnailUpdateTest, MissingSyncFolderFailsWithoutFinishing) {
    addFile("a.ppm", picture(20, 20, 1));
    publishTree();
    const auto locker = open(m_device.path());
    // The context is opened while the folder is still in place, so the error comes from the update
    // itself and not from opening the locker.
    std::filesystem::rename(m_device.path() / ".cxsync", m_otherDevice.path() / "moved");
    const auto progress = cxutil::Progress::create();
    EXPECT_CX_THROW(cxcore::sync::updateThumbnail(locker, m_user.cloud, progress),
                    cxcore::CxCoreException, cxcore::CxCoreException::NoCxsyncDirExist,
                    "No '.cxsync' directory exist.");
    EXPECT_FALSE(progress->isFinished());
}

TEST_F(ThumbnailUpdateTest, RemoteIconsWithoutReferenceAskNothing) {
    publishTree();
    const auto locker = open(m_device.path());
    // A tree without an icons reference gives an empty list before any request is made, which the
    // next check confirms.
    EXPECT_TRUE(cxcore::sync::getRemoteIcons(locker, m_user.cloud).empty());
    EXPECT_TRUE(m_user.requests("/v1/urls/downloads").empty());
}

TEST_F(ThumbnailUpdateTest, RemoteIconsOfAGoneObjectAreAWarningAndNothing) {
    publishTree();
    const auto locker = open(m_device.path());
    // The id is random and names no stored object, so the download fails before the empty key, iv
    // and tag could matter. The reference is set in this context only; the published tree stays
    // without one.
    locker->setTreeIconsReference(
        cxsync::IconsReference(cxuuid::CloudFileID(cxuuid::makeUuidV4()), {}, {}, {}));

    cxtest::LogCapture log({"sync"}, cxlog::Level::warning, cxlog::LoggingPolicy::synchronous);
    EXPECT_TRUE(cxcore::sync::getRemoteIcons(locker, m_user.cloud).empty());
    const std::string text = log.text();
    EXPECT_NE(text.find("Failed to download icons from cloudstorage. Skipping remote icons. Error "
                        "message: '"),
              std::string::npos)
        << text;
}

// The same steps in a plain folder and in the plain view of a mounted locker, where the sync runs.
class ThumbnailVolumeTest : public ThumbnailUpdateTest,
                            public ::testing::WithParamInterface<cxsync::test::Volume> {
protected:
    // Built from the test parameter, so every case gets its own locker folder on the chosen kind
    // of volume.
    cxsync::test::LockerFolder m_folder{GetParam()};
};

TEST_P(ThumbnailVolumeTest, PicturesAreRenderedAndPlaceholdersSkipped) {
    const std::filesystem::path root = m_folder.root().native();
    const auto photo = addFile("photo.ppm", picture(120, 80, 4), root);
    const std::string content = picture(30, 30, 5);
    addFile("away.ppm", content, root);
    // addFile() has written the whole picture, so the node has the true checksum; only then is the
    // file turned into a placeholder of 2713 bytes, a 13-byte header and 900 pixels.
    makePlaceholder(root / "away.ppm", content.size());
    publishTree();

    const auto first = sync(root);
    EXPECT_TRUE(first.updated);
    EXPECT_EQ(first.uploads, 1u);
    // The placeholder gets no entry, and the second sync below shows that this gap does not lead
    // to another upload.
    EXPECT_EQ(cacheOf(*first.locker), std::vector<IconPreview>{entryOf(photo, root)});

    const auto second = sync(root);
    EXPECT_FALSE(second.updated);
    EXPECT_EQ(second.uploads, 0u);
}

INSTANTIATE_TEST_SUITE_P(Volumes, ThumbnailVolumeTest,
                         ::testing::Values(cxsync::test::Volume::Ext4,
                                           cxsync::test::Volume::Mounted),
                         cxsync::test::volumeName);

}  // namespace
