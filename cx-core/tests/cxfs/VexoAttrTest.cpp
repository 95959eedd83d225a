#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <vector>

#include "FsFixtures.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/VexoAttr.h"

namespace cxfs {
namespace {

using E = FilesystemException;
using ::testing::ElementsAreArray;

std::vector<std::byte> bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

cxuuid::Uuid rawUuid(int first) {
    cxuuid::Uuid raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<std::uint8_t>(first + i);
    }
    return raw;
}

VexoID sampleId() { return VexoID(cxuuid::LockerID(rawUuid(0x10)), cxuuid::NodeID(rawUuid(0xA0))); }

VexoAttr sampleAttr(std::optional<VexoID> id) {
    return VexoAttr(VexoFileFlag::Offloaded, PinState::Unpinned, TypeLocalFileID(42),
                    TypeFileSize(1000000), std::move(id));
}

// The stored layout: version, flags, pin state, size and local id little-endian, 16 reserved.
const std::vector<std::byte> kShortLayout = bytes({
    0x00, 0x01, 0x02,                                // version, flags, pin state
    0x40, 0x42, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1,000,000
    0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 42
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // reserved
});

TEST(VexoAttrCodec, WritesTheShortLayout) {
    const auto blob = sampleAttr(std::nullopt).toBlob();
    ASSERT_EQ(blob.size(), 35u);
    EXPECT_THAT(blob, ElementsAreArray(kShortLayout));
}

TEST(VexoAttrCodec, AppendsLockerThenNodeId) {
    const auto blob = sampleAttr(sampleId()).toBlob();
    ASSERT_EQ(blob.size(), 67u);
    auto expected = kShortLayout;
    for (int i = 0; i < 16; ++i) {
        expected.push_back(static_cast<std::byte>(0x10 + i));
    }
    for (int i = 0; i < 16; ++i) {
        expected.push_back(static_cast<std::byte>(0xA0 + i));
    }
    EXPECT_THAT(blob, ElementsAreArray(expected));
    EXPECT_EQ(VexoAttr::fromBlob(blob), sampleAttr(sampleId()));
}

struct DecodeCase {
    const char* name;
    std::vector<std::byte> blob;
    VexoAttr expected;
};
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) { return out << c.name; }

std::vector<std::byte> withSize(std::size_t size) {
    auto blob = sampleAttr(sampleId()).toBlob();
    blob.resize(size, std::byte{0x77});
    return blob;
}

class VexoAttrDecode : public ::testing::TestWithParam<DecodeCase> {};
TEST_P(VexoAttrDecode, NeverFails) { EXPECT_EQ(VexoAttr::fromBlob(GetParam().blob), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Values, VexoAttrDecode,
    ::testing::Values(
        DecodeCase{"empty", {}, VexoAttr()},
        DecodeCase{"short34", withSize(34), VexoAttr()},
        DecodeCase{"exact35", withSize(35), sampleAttr(std::nullopt)},
        DecodeCase{"fields66", withSize(66), sampleAttr(std::nullopt)},
        DecodeCase{"full67", withSize(67), sampleAttr(sampleId())},
        DecodeCase{"trailing70", withSize(70), sampleAttr(sampleId())},
        DecodeCase{"version1",
                   [] {
                       auto b = withSize(67);
                       b[0] = std::byte{1};
                       return b;
                   }(),
                   VexoAttr()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VexoAttrCodec, KeepsAnUnknownPinStateByte) {
    auto blob = kShortLayout;
    blob[2] = std::byte{7};
    const auto attr = VexoAttr::fromBlob(blob);
    EXPECT_EQ(static_cast<std::uint32_t>(attr.pinState), 7u);
    EXPECT_EQ(toString(attr.pinState), "unspecified");
}

TEST(VexoAttrText, NamesFlagsAndStates) {
    EXPECT_EQ(toString(VexoFileFlags()), "{}");
    EXPECT_EQ(toString(VexoFileFlags::fromBits(2)), "{}");
    EXPECT_EQ(toString(VexoFileFlags::fromBits(3)), "{offloaded}");
    EXPECT_EQ(toString(static_cast<VexoFileFlag>(0)), "none");
    EXPECT_EQ(toString(VexoFileFlag::Offloaded), "offloaded");
    EXPECT_EQ(toString(PinState::Pinned), "pinned");
    EXPECT_EQ(toString(PinState::Unpinned), "unpinned");
    EXPECT_EQ(toString(PinState::Unspecified), "unspecified");
}

TEST(VexoAttrText, ShowsEveryField) {
    EXPECT_EQ(sampleId().toString(),
              "VexoID(locker_id = '10111213-1415-1617-1819-1a1b1c1d1e1f', node_id = "
              "'a0a1a2a3-a4a5-a6a7-a8a9-aaabacadaeaf')");
    EXPECT_EQ(sampleAttr(std::nullopt).toString(),
              "VexoAttr(flag = '{offloaded}', state = 'unpinned', file_size = '1000000', local_id "
              "= '42', vexo_id = 'none')");
    EXPECT_EQ(sampleAttr(sampleId()).toString(),
              "VexoAttr(flag = '{offloaded}', state = 'unpinned', file_size = '1000000', local_id "
              "= '42', vexo_id = '" + sampleId().toString() + "')");
}

TEST(VexoIdBlob, RoundTripsAndChecksSizes) {
    const auto blob = sampleId().toBlob();
    EXPECT_EQ(VexoID::fromBlob(blob), sampleId());
    std::vector<std::byte> larger(40, std::byte{0xFF});
    sampleId().addToBlob(larger);
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), larger.begin()));
    EXPECT_EQ(larger[32], std::byte{0xFF});
    std::vector<std::byte> small(31);
    EXPECT_THROW(sampleId().addToBlob(small), std::length_error);
    EXPECT_THROW(VexoID::fromBlob(std::span(blob).first(31)), std::length_error);
}

TEST(VexoAttr, IsValidOnlyForItsLocalFileId) {
    const auto attr = sampleAttr(std::nullopt);
    EXPECT_TRUE(attr.isValid(TypeLocalFileID(42)));
    EXPECT_FALSE(attr.isValid(TypeLocalFileID(43)));
}

class VexoAttrOnDisk : public ::testing::Test {
protected:
    FileHandle open(const AbsolutePath& path) {
        return FileHandle(path, AccessFlag::WriteAttributes | AccessFlag::ReadAttributes,
                          CreationFlag::OpenExisting, ExtraFlag::AllowDirectory);
    }
    testing::ScratchFolder m_scratch;
};

TEST_F(VexoAttrOnDisk, FileWithoutAttributeReadsAsDefault) {
    const auto handle = open(m_scratch.writeFile("f", "x"));
    EXPECT_EQ(getVexoAttr(handle), VexoAttr());
}

TEST_F(VexoAttrOnDisk, StoresUnderTheUserNamespace) {
    const auto path = m_scratch.writeFile("f", "x");
    {
        const auto handle = open(path);
        setVexoAttr(handle, sampleAttr(std::nullopt));
        setVexoAttr(handle, sampleAttr(sampleId()));  // replaces
    }
    std::byte raw[100];
    const auto size = ::getxattr(path.native().c_str(), "user.vexo.attribute", raw, sizeof(raw));
    ASSERT_EQ(size, 67);
    EXPECT_EQ(getVexoAttr(open(path)), sampleAttr(sampleId()));
    EXPECT_EQ(getVexoAttr(open(m_scratch.path())), VexoAttr());  // folders work too
}

TEST_F(VexoAttrOnDisk, OverlongValueIsAFailure) {
    const auto path = m_scratch.writeFile("f", "x");
    const std::vector<char> overlong(68, 0);
    ASSERT_EQ(::setxattr(path.native().c_str(), "user.vexo.attribute", overlong.data(),
                         overlong.size(), 0),
              0);
    try {
        getVexoAttr(open(path));
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::XattrFailed);
        EXPECT_THAT(e.what(), ::testing::HasSubstr(fmt::format(
                                  "ErrorCode: '{}', Error: 'fgetxattr function call failed'",
                                  ERANGE)));
    }
}

TEST_F(VexoAttrOnDisk, VolumeWithoutUserAttributesIsNotSupported) {
    const testing::VolumeWithoutXattrs volume(m_scratch);
    CXFS_REQUIRE_MOUNT(volume.mount());
    const auto handle = open(volume.file());
    try {
        setVexoAttr(handle, sampleAttr(std::nullopt));
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::XattrNotSupported);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Error: 'fsetxattr fails with not supported'"));
    }
    try {
        getVexoAttr(handle);
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::XattrNotSupported);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Error: 'fgetxattr fails with not supported'"));
    }
}

TEST_F(VexoAttrOnDisk, HandleWithoutAccessCannotCarryIt) {
    const auto path = m_scratch.writeFile("f", "x");
    const FileHandle link(path, AccessFlags(), CreationFlag::OpenExisting, ExtraFlag::None);
    EXPECT_THROW(setVexoAttr(link, sampleAttr(std::nullopt)), E);  // an O_PATH descriptor
}

}  // namespace
}  // namespace cxfs
