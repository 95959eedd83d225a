/*
 * Checks how the file system layer's file information becomes the core's record: pin states, file
 * types, and the facts read from real files. The pin state tests work on plain values. The rest
 * create files in a temporary folder, read them back from disk, convert the result and compare it
 * field by field. Sync identity lives in an attribute of the file, so it has to be written before
 * the information is read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "cxfs/FileHandle.h"
#include "cxrecords/FileConversions.h"
#include "support/TempDir.h"

namespace cxcore::utils {
namespace {

struct PinCase {
    std::int32_t value;
    const char* text;
};

void PrintTo(const PinCase& c, std::ostream* out) {
    *out << c.text;
}

class PinStateText : public testing::TestWithParam<PinCase> {};

TEST_P(PinStateText, NamesEveryValue) {
    EXPECT_EQ(toString(static_cast<VexoPinState>(GetParam().value)), GetParam().text);
}

// 3 and -1 name no state and fall back to the text of 0, so an unknown value still gives a usable
// word.
INSTANTIATE_TEST_SUITE_P(States, PinStateText,
                         testing::Values(PinCase{0, "unspecified"}, PinCase{1, "pinned"},
                                         PinCase{2, "unpinned"}, PinCase{3, "unspecified"},
                                         PinCase{-1, "unspecified"}));

TEST(PinStateConversion, KeepsTheNumbers) {
    for (const auto state :
         {cxfs::PinState::Unspecified, cxfs::PinState::Pinned, cxfs::PinState::Unpinned}) {
        // Equal numbers on both sides are the rule here; comparing only the round trip would miss
        // two mappings that are wrong in matching ways.
        EXPECT_EQ(static_cast<std::uint32_t>(convertPinState(state)),
                  static_cast<std::uint32_t>(state));
        EXPECT_EQ(convertVexoPinState(convertPinState(state)), state);
    }
    EXPECT_EQ(convertFileType(cxfs::FileType::Symlink), FileType::symlink);
    EXPECT_EQ(convertFileType(cxfs::FileType::Unsupported), FileType::unsupported);
}

class FileInfoConversion : public testing::Test {
protected:
    cxfs::AbsolutePath write(const std::string& name, const std::string& content) {
        const auto path = m_dir / name;
        cxtest::writeFile(path, content);
        return cxfs::AbsolutePath(path);
    }

    static std::int64_t inodeOf(const cxfs::AbsolutePath& path) {
        struct stat status {};
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one. lstat describes a link itself and not its
        // target.
        EXPECT_EQ(::lstat(path.native().c_str(), &status), 0);
        return static_cast<std::int64_t>(status.st_ino);
    }

    cxtest::TempDir m_dir;
};

TEST_F(FileInfoConversion, AFileWithoutSyncIdentity) {
    const auto path = write("plain.txt", "0123456789");
    // The first entry is the access time, left alone by UTIME_OMIT; the second sets the
    // modification time to the epoch. That equals a default TimePoint, so the expected value is
    // exact and independent of the clock.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.native().c_str(), times, 0), 0);
    const auto info = convertFileInfo(cxfs::FileInfo::fromPath(path));
    EXPECT_EQ(info.path, path.utf8());
    EXPECT_EQ(info.localId, inodeOf(path));
    EXPECT_EQ(info.modTime, TimePoint());
    EXPECT_EQ(info.type, FileType::file);
    EXPECT_EQ(info.size, 10);
    EXPECT_FALSE(info.hidden);
    EXPECT_FALSE(info.offloaded);
    EXPECT_EQ(info.pinState, VexoPinState::unspecified);
    EXPECT_FALSE(info.vexoId.has_value());
    EXPECT_FALSE(info.error.has_value());
}

TEST_F(FileInfoConversion, AnOffloadedFileWithItsCloudIdentity) {
    // The leading dot is what makes the file hidden. It is empty on disk, so the size of 5000
    // expected below can only come from the attribute.
    const auto path = write(".hidden", "");
    cxuuid::Uuid locker{}, node{};
    // Byte 0 supplies the first two hex digits of the text and byte 15 the last two, so the pair
    // of ids shows the byte order at both ends.
    locker[0] = 0xab;
    node[15] = 0x0c;
    const cxfs::VexoID id{cxuuid::LockerID(locker), cxuuid::NodeID(node)};
    {
        // The handle lives in a block of its own, so it is gone before the file is read again
        // below.
        const cxfs::FileHandle handle(
            path, cxfs::AccessFlag::WriteAttributes | cxfs::AccessFlag::ReadAttributes,
            cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::AllowDirectory);
        cxfs::setVexoAttr(
            handle,
            cxfs::VexoAttr(cxfs::VexoFileFlag::Offloaded, cxfs::PinState::Unpinned,
                           cxfs::TypeLocalFileID(inodeOf(path)), cxfs::TypeFileSize(5000), id));
    }
    const auto info = convertFileInfo(cxfs::FileInfo::fromPath(path));
    EXPECT_TRUE(info.hidden);
    EXPECT_TRUE(info.offloaded);
    EXPECT_EQ(info.size, 5000);
    EXPECT_EQ(info.pinState, VexoPinState::unpinned);
    ASSERT_TRUE(info.vexoId.has_value());
    EXPECT_EQ(info.vexoId->lockerId, "ab000000-0000-0000-0000-000000000000");
    EXPECT_EQ(info.vexoId->nodeId, "00000000-0000-0000-0000-00000000000c");
}

TEST_F(FileInfoConversion, AFolder) {
    const auto folder = cxfs::AbsolutePath(m_dir.path());
    const auto info = convertFileInfo(cxfs::FileInfo::fromPath(folder));
    EXPECT_EQ(info.type, FileType::directory);
    // A folder reports 0 whatever size the file system gives for the directory itself.
    EXPECT_EQ(info.size, 0);
}

}  // namespace
}  // namespace cxcore::utils
