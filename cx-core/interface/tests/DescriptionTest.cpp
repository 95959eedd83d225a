/*
 * Pins the description text of the interface records, character by character where that is
 * possible. Each test builds a record and compares its text with a literal one; the object's
 * address is part of that text, so it is formatted at run time and spliced in. Two of the tests
 * check that private keys appear only as their lengths, which makes this the place that fails if a
 * key's content gets into the text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cxinterface/CXInterfaceRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Formats with %p, the form the descriptions are compared against. A 64-bit address needs at most
// 18 characters with its 0x prefix, so the buffer has room, and snprintf would cut rather than
// overrun.
std::string address(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", object);
    return text;
}

TEST(Description, ErrorRecordExactly) {
    const CXErrorInfo error(0, "x");
    EXPECT_EQ(error.description(), "<CXErrorInfo " + address(&error) + " code:0 message:x>");
}

TEST(Description, NumbersBooleansEnumerationsAndNestedRecords) {
    const CXProgressReport report("a/b.txt", "node", 10, 50.0, CXActionType::AddLocalTask);
    // The fraction of 50.0 disappears because it is zero, and the enumeration appears as its
    // number, 3, not as a name.
    EXPECT_EQ(report.description(), "<CXProgressReport " + address(&report) +
                                        " path:a/b.txt nodeId:node fileSizeBytes:10"
                                        " progressPercent:50 action:3>");
    const CXLockersRemoteResList list({CXLockersRemoteRes("l1", true, std::nullopt)},
                                      CXErrorInfo(701006, "e"));
    // The nested records live inside the list at addresses the test does not hold, so the text is
    // matched in pieces around them.
    const std::string text = list.description();
    EXPECT_NE(text.find(" lockers:(<CXLockersRemoteRes 0x"), std::string::npos) << text;
    // True is written as 1 and an absent error as (null). The closing bracket after the record
    // ends the list.
    EXPECT_NE(text.find(" lockerId:l1 remote:1 error:(null)>)"), std::string::npos) << text;
    EXPECT_NE(text.find(" error:<CXErrorInfo 0x"), std::string::npos) << text;
    EXPECT_NE(text.find(" code:701006 message:e>>"), std::string::npos) << text;
}

TEST(Description, BytesAndDatesInTheirLogForm) {
    const CXThumbnailInfo thumbnail("n", Bytes{0x01, 0xab}, std::nullopt);
    EXPECT_EQ(thumbnail.description(), "<CXThumbnailInfo " + address(&thumbnail) +
                                           " id:n icon:{length = 2, bytes = 0x01ab} error:(null)>");
    // 1,700,000,000 seconds after the epoch is 22:13:20 on 14 November 2023 in UTC. The expected
    // text has the +0000 offset, so it must not depend on the machine's time zone.
    const CXLockerFileInfo file("/f", 1, CXDate(std::chrono::duration<double>(1'700'000'000.0)),
                                CXFileType::file, 0, false, false, CXVexoPinState::unspecified,
                                std::nullopt, std::nullopt);
    EXPECT_NE(file.description().find(" modTime:2023-11-14 22:13:20 +0000 type:1 "),
              std::string::npos)
        << file.description();
}

TEST(Description, OrganisationKeysShowOnlyTheLengthOfTheirPrivateKeys) {
    // The private keys have different lengths, 64 and 63, so the numbers in the text also show
    // which field each came from.
    const CXB2bData keys("org-id", Bytes{0x11}, Bytes{0x22}, "root-id", Bytes{0x33},
                         CXSecretBytes(Bytes(64, 0xee)), Bytes{0x44},
                         CXSecretBytes(Bytes(63, 0xdd)));
    EXPECT_EQ(keys.description(),
              "<CXB2bData " + address(&keys) +
                  " organizationKeyId:org-id organizationPublicKey:{length = 1, bytes = 0x11}"
                  " organizationSecretPublicKey:{length = 1, bytes = 0x22} rootFolderId:root-id"
                  " rootFolderPublicKey:{length = 1, bytes = 0x33} rootFolderPrivateKey:64"
                  " rootFolderSecretPublicKey:{length = 1, bytes = 0x44}"
                  " rootFolderSecretPrivateKey:63>");

    const CXB2bB64Data texts("o", "cHVi", "c2Vj", "r",
                             "cm9vdA==", CXSecretBytes::fromText("U0VDUkVUMQ=="),
                             "cm9vdDI=", CXSecretBytes::fromText("U0VDUkVUMg"));
    const std::string text = texts.description();
    // Both secret texts begin with these eight characters, so one search covers the two of them.
    EXPECT_EQ(text.find("U0VDUkVU"), std::string::npos) << text;
    // The lengths are those of the text as given, padding included: 12 characters here and 10 for
    // the other, which has no padding.
    EXPECT_NE(text.find(" rootFolderPrivateKeyB64:12 "), std::string::npos) << text;
    EXPECT_NE(text.find(" rootFolderSecretPrivateKeyB64:10>"), std::string::npos) << text;
}

TEST(Description, LockerPropertiesShowNameIdVersionsAndFlagsButOnlyKeyLengths) {
    const CXLockerProperties properties("Photos", "0b5f4c7e-2d4b-4c1a-9a57-2f3c1d2e4f60", 3, true,
                                        false, CXSecretBytes(Bytes(32, 0xa1)),
                                        CXSecretBytes(Bytes(64, 0xb2)),
                                        CXSecretBytes(Bytes(32, 0xc3)), 1);
    EXPECT_EQ(properties.description(),
              "<CXLockerProperties " + address(&properties) +
                  " name:Photos itemId:0b5f4c7e-2d4b-4c1a-9a57-2f3c1d2e4f60 version:3"
                  " remoteLocker:1 deleted:0 containerEncryptionSecretKey:32"
                  " containerSingingSecretKey:64 volumeKey:32 cryptoVersion:1>");
}

}  // namespace
