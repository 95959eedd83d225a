/*
 * Uploads lists of icons as one encrypted object and reads them back, then covers the failures on
 * the way and the protobuf form of the list. An upload works through the given local folder and
 * yields a reference with the object's id, key and initialization vector, which the download needs
 * to restore the list. Failed uploads give an empty result, while failed decryption and parsing
 * throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cxcrypto/CryptoException.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxcs/v1/Icons.h"
#include "support/CloudFixture.h"

using cxcs::CxCloudstorageException;
using cxcs::v1::IconPreview;
using cxtest::CloudFixture;

namespace {

// Fills the icon with the seed and lets the checksum bytes count up from it: seed 3 gives 3, 4, 5
// and so on. Entries with different seeds therefore differ in their checksums, and a swapped order
// is noticed.
IconPreview icon(std::uint8_t seed, std::size_t size) {
    IconPreview entry;
    entry.file_id = cxuuid::makeUuidV4();
    entry.icon.assign(size, seed);
    for (std::size_t i = 0; i < entry.file_checksum.size(); ++i) {
        entry.file_checksum[i] = static_cast<std::byte>(seed + i);
    }
    return entry;
}

cxuuid::CloudFileID objectOf(const cxsync::IconsReference& reference) {
    // Throws if the reference holds another kind of URL, which fails the calling test.
    return std::get<cxuuid::CloudFileID>(reference.url);
}

class IconsTest : public CloudFixture {
protected:
    bool folderIsEmpty() const { return std::filesystem::is_empty(m_dir.path()); }
    cxtest::ScratchDir m_dir;
};

TEST_F(IconsTest, RoundTripKeepsOrderAndEmptyIcons) {
    // The middle entry has no icon bytes and must come back as an empty entry in its place, not be
    // dropped.
    const std::vector<IconPreview> icons{icon(1, 500), icon(2, 0), icon(3, 70000)};
    const auto reference =
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), icons, m_locker, m_api);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(folderIsEmpty());
    EXPECT_EQ(cxcs::v1::downloadIcons(objectOf(*reference), *reference, m_api), icons);
}

TEST_F(IconsTest, EmptyListIsAnObjectOfZeroBytes) {
    const auto reference =
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), {}, m_locker, m_api);
    ASSERT_TRUE(reference);
    // An empty list serializes to nothing, and the size of 0 shows that encryption adds no padding
    // or prefix.
    EXPECT_EQ(storedObject(objectOf(*reference))["size"], 0);
    EXPECT_TRUE(cxcs::v1::downloadIcons(objectOf(*reference), *reference, m_api).empty());
}

TEST_F(IconsTest, EveryUploadHasItsOwnKey) {
    const std::vector<IconPreview> icons{icon(9, 100)};
    const auto first =
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), icons, m_locker, m_api);
    const auto second =
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), icons, m_locker, m_api);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->key, second->key);
    EXPECT_NE(first->iv, second->iv);
    // The icons are the same in both uploads, so the stored bytes can differ only through the new
    // key and vector.
    EXPECT_NE(storedObject(objectOf(*first))["sha256"], storedObject(objectOf(*second))["sha256"]);
}

TEST_F(IconsTest, WrongKeyFailsInDecryption) {
    const std::vector<IconPreview> icons{icon(4, 100)};
    auto reference =
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), icons, m_locker, m_api);
    ASSERT_TRUE(reference);
    // One flipped bit is enough. The exception type shows that the error is raised by decryption
    // and not by the parser.
    reference->key[0] ^= 1;
    EXPECT_THROW(cxcs::v1::downloadIcons(objectOf(*reference), *reference, m_api),
                 cxcrypto::CryptoException);
}

TEST_F(IconsTest, FailedUploadGivesNothingAndLeavesNoFile) {
    // Hits only the PUT of the object's bytes, so the requests before it succeed and the failure
    // comes late in the upload.
    fault({{"method", "PUT"}, {"path_prefix", "/storage/uploads/"}, {"status", 500}});
    EXPECT_FALSE(
        cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path()), {icon(5, 10)}, m_locker, m_api));
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(IconsTest, UnwritableFolderGivesNothingWithoutUpload) {
    EXPECT_FALSE(cxcs::v1::uploadIcons(cxfs::AbsolutePath(m_dir.path() / "missing"), {icon(6, 10)},
                                       m_locker, m_api));
    // The empty log shows that the local folder is needed before the service is contacted.
    EXPECT_TRUE(requests("/v1/").empty());
}

TEST(IconsFormat, ChecksumWithoutPrefixAndUnknownFieldsAreRead) {
    // FilePreview{file_id, icon "ab", checksum as bare hex, field 9 = 1} in a PreviewList.
    const std::string id = "00112233-4455-6677-8899-aabbccddeeff";
    const std::string hex(40, 'a');
    std::string preview;
    // A tag byte is the field number times 8 plus the wire type: 0x0a is field 1 with a length.
    // Lengths fit one byte only below 128, which holds for the id (36), the checksum (40) and the
    // whole preview (86).
    preview += '\x0a' + std::string(1, char(id.size())) + id;
    // The literal is split because a hex escape would otherwise take in the letters a and b as
    // further digits.
    preview += std::string(
        "\x12\x02"
        "ab",
        4);
    preview += '\x1a' + std::string(1, char(hex.size())) + hex;
    preview += std::string("\x48\x01", 2);
    const std::string list = '\x0a' + std::string(1, char(preview.size())) + preview;
    const auto icons = cxcs::v1::parseIcons(list);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(cxuuid::toString(icons[0].file_id), id);
    EXPECT_EQ(icons[0].icon, (std::vector<std::uint8_t>{'a', 'b'}));
    EXPECT_EQ(icons[0].file_checksum.toHexString(), hex);
}

TEST(IconsFormat, GarbageIsAParseError) {
    try {
        // The length byte promises five bytes but two follow, so the input is cut short.
        cxcs::v1::parseIcons(
            "\x0a\x05"
            "ab");
        FAIL();
    } catch (const CxCloudstorageException& e) {
        EXPECT_EQ(e.errorType(), CxCloudstorageException::FailedToParseFromProtobufStream);
        EXPECT_THAT(e.what(),
                    ::testing::EndsWith("Failed to parse PreviewList from protobuf stream"));
    }
}

}  // namespace
