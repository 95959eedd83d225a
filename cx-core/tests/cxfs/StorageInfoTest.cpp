#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/vfs.h>

#include <string>

#include "FsFixtures.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/StorageInfo.h"

namespace cxfs {
namespace {

using E = FilesystemException;

constexpr long kExt4Magic = 0xEF53;  // shared by ext2, ext3 and ext4

TEST(StorageInfo, DescribesTheRootDisk) {
    testing::ScratchFolder scratch;
    const StorageInfo info(scratch.path());
    struct statfs status {};
    ASSERT_EQ(::statfs(scratch.path().native().c_str(), &status), 0);
    if (status.f_type == kExt4Magic) {
        EXPECT_THAT(info.fileSystemType(), ::testing::AnyOf("ext2", "ext3", "ext4"));
    }
    EXPECT_FALSE(info.fileSystemType().empty());
    EXPECT_FALSE(info.isReadOnly());
    EXPECT_GT(info.blockSize(), 0u);
    EXPECT_GT(info.bytesTotal(), 0u);
    EXPECT_LE(info.bytesAvailable(), info.bytesTotal());
    EXPECT_EQ(info.bytesFree(), info.bytesAvailable());
    EXPECT_EQ(info.path(), scratch.path());
}

TEST(StorageInfo, DescribesATmpfsAndSeesItFill) {
    testing::ScratchFolder scratch;
    const auto point = scratch / "tmpfs";
    testing::ScopedMount mount("cxfs-test", point, "tmpfs", "size=16m,mode=0700");
    CXFS_REQUIRE_MOUNT(mount);

    StorageInfo info(point / RelativePath("x/.."));
    EXPECT_EQ(info.fileSystemType(), "tmpfs");
    EXPECT_EQ(info.bytesTotal(), 16u * 1024 * 1024);
    const auto before = info.bytesAvailable();

    cxtest::writeFile((point / Filename("blob")).native(), std::string(1024 * 1024, 'x'));
    info.refresh();
    EXPECT_LE(info.bytesAvailable(), before - 1024 * 1024);
    EXPECT_EQ(info.bytesFree(), info.bytesAvailable());
}

TEST(StorageInfo, SeesAReadOnlyBindMount) {
    testing::ScratchFolder scratch;
    const auto source = scratch.makeFolder("source");
    const auto point = scratch / "readonly";
    testing::ScopedMount mount(source.utf8(), point, "bind", {}, /*readOnly=*/true);
    CXFS_REQUIRE_MOUNT(mount);

    const StorageInfo info(point);
    EXPECT_TRUE(info.isReadOnly());
    EXPECT_EQ(info.fileSystemType(), StorageInfo(source).fileSystemType());
    EXPECT_FALSE(StorageInfo(source).isReadOnly());
}

TEST(StorageInfo, MissingPathIsAVolumeInfoFailure) {
    testing::ScratchFolder scratch;
    try {
        StorageInfo info(scratch / "missing");
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::VolumeInfoFailed);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Failed to retrieve volume info '" +
                                                   (scratch / "missing").utf8() +
                                                   "'. Error: 'No such file or directory'"));
    }
}

struct HiddenCase {
    const char* path;
    bool hidden;
    bool hide;
    bool unhide;
};
class Hidden : public ::testing::TestWithParam<HiddenCase> {};
TEST_P(Hidden, FollowsTheLeadingDot) {
    const AbsolutePath path(GetParam().path);
    EXPECT_EQ(isHidden(path), GetParam().hidden);
    EXPECT_EQ(hideFile(path), GetParam().hide);
    EXPECT_EQ(unhideFile(path), GetParam().unhide);
}
INSTANTIATE_TEST_SUITE_P(Cases, Hidden,
                         ::testing::Values(HiddenCase{"/a/.sync", true, true, false},
                                           HiddenCase{"/a/visible", false, false, true},
                                           HiddenCase{"/.x/visible", false, false, true},
                                           HiddenCase{"/", false, false, false}));

}  // namespace
}  // namespace cxfs
