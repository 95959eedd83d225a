/*
 * Checks how the metadata document of a first-generation file is opened and how it can fail at
 * each stage. LockerV1Writer builds a sound document, a test changes one part of it, and read()
 * decrypts the result with the matching private key. The stages are unwrapping the listed metadata
 * keys, picking the one with the named index, splitting and decoding the encrypted text,
 * authenticating it and parsing the JSON inside. A failed authentication surfaces as a
 * CryptoException, the other failures as a CxCoreException of one type, told apart by their reason
 * text.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "FileMetadataV1.h"
#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "support/ExpectThrow.h"
#include "support/LockerV1Writer.h"

namespace {

using cxcore::CxCoreException;
using cxcore::FileMetadataV1;
using cxcrypto::CryptoException;
using cxtest::LockerV1Writer;

FileMetadataV1 read(const LockerV1Writer& writer) {
    return FileMetadataV1::decrypt(writer.metadataDocument(), cxtest::legacyKeys().privateKey);
}

// Has the 16 bytes that a metadata key needs, so it is accepted as a key and fails only when the
// encrypted text is authenticated.
const QByteArray kOtherKey(16, '\x55');

TEST(FileMetadataV1, ReadsEveryFieldOfASoundDocument) {
    LockerV1Writer writer;
    writer.mimetype = QStringLiteral("text/plain; charset=\u00e9");
    writer.originalFilename = QStringLiteral("Bericht \u00fcber 2019.txt");
    writer.version = 3;
    writer.metadataKeyIndex = 7;
    writer.metadataKeys =
        std::map<QString, QString>{{"7", LockerV1Writer::wrap(writer.metadataKey)}};

    const FileMetadataV1 metadata = read(writer);

    EXPECT_EQ(metadata.key, writer.contentKey);
    EXPECT_EQ(metadata.initializationVector, writer.contentIv);
    EXPECT_EQ(metadata.mimetype, writer.mimetype.toUtf8());
    EXPECT_EQ(metadata.originalFilename, writer.originalFilename);
    EXPECT_EQ(metadata.encryptedFilename, writer.encryptedFilename);
    EXPECT_EQ(metadata.version, 3);
    EXPECT_EQ(metadata.metadataKey, 7);
}

TEST(FileMetadataV1, AnAbsentIndexAndAnAbsentVersionReadAsZero) {
    LockerV1Writer writer;
    writer.metadataKeyIndex.reset();
    writer.decryptedMetadata = QByteArray("{\"key\":\"") + writer.contentKey.toBase64() + "\"}";
    const FileMetadataV1 metadata = read(writer);
    EXPECT_EQ(metadata.metadataKey, 0);
    EXPECT_EQ(metadata.version, 0);
    EXPECT_TRUE(metadata.originalFilename.isEmpty());
    EXPECT_TRUE(metadata.mimetype.isEmpty());
}

TEST(FileMetadataV1, AKeyThatDoesNotOpenIsSkippedAndTheNamedOneIsUsed) {
    LockerV1Writer writer;
    // Three members fail in different ways: bad Base64, 256 bytes that RSA cannot open, and a key
    // that opens with 17 bytes instead of 16. None of them may stop the search for index 1.
    writer.metadataKeys = std::map<QString, QString>{
        {"0", "not base64 at all!"},
        {"1", LockerV1Writer::wrap(writer.metadataKey)},
        {"2", QString::fromLatin1(QByteArray(256, '\x01').toBase64())},  // no RSA ciphertext
        {"3", LockerV1Writer::wrap(QByteArray(17, '\x33'))},             // opens, but 17 bytes
    };
    writer.metadataKeyIndex = 1;
    EXPECT_EQ(read(writer).key, writer.contentKey);
}

// One set of wrapped keys with the index the document names; expect holds the whole check, since a
// case can end in an error or in a successful read.
struct KeyCase {
    const char* name;
    std::map<QString, QString> keys;
    int index;
    std::function<void(const LockerV1Writer&)> expect;

    // Makes GoogleTest show the case name in place of a byte dump of the struct.
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class MetadataKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MetadataKeys, Fail) {
    LockerV1Writer writer;
    writer.metadataKeys = GetParam().keys;
    writer.metadataKeyIndex = GetParam().index;
    GetParam().expect(writer);
}

// At least one member opened, but none that opened has the named index.
void notFound(const LockerV1Writer& writer) {
    EXPECT_CX_THROW(read(writer), CxCoreException, CxCoreException::FailedToDecryptLockerV1File,
                    "Failed to decrypt Locker V1 file. Key to decrypt metadata not found");
}

void noneOpened(const LockerV1Writer& writer) {
    EXPECT_CX_THROW(read(writer), CxCoreException, CxCoreException::FailedToDecryptLockerV1File,
                    "Failed to decrypt Locker V1 file. No metadata keys could be decrypted");
}

// A key was found under the index but does not fit the encrypted text, or that text was altered,
// so the tag check fails with a CryptoException.
void notAuthentic(const LockerV1Writer& writer) {
    EXPECT_CX_THROW(read(writer), CryptoException, CryptoException::AesDecryptionFailed,
                    "Failed to authenticate AES128 decrypted plain text");
}

// Wraps the default metadata key of a fresh writer; it opens another writer's document because
// each writer starts with the same key.
QString good() {
    return LockerV1Writer::wrap(LockerV1Writer().metadataKey);
}

INSTANTIATE_TEST_SUITE_P(
    FileMetadataV1, MetadataKeys,
    ::testing::Values(
        KeyCase{"AbsentIndex", {{"0", good()}, {"1", good()}}, 2, notFound},
        KeyCase{"NamedKeyFailedOthersOpened", {{"0", "AAAA"}, {"1", good()}}, 0, notFound},
        KeyCase{"NoMembers", {}, 0, noneOpened},
        KeyCase{"NoMemberOpens", {{"0", "AAAA"}, {"1", ""}}, 0, noneOpened},
        // "01" and "1" are both index 1; "01" comes first in name order and wins.
        KeyCase{"FirstNameInTextOrderWins",
                {{"01", LockerV1Writer::wrap(kOtherKey)}, {"1", good()}},
                1,
                notAuthentic},
        KeyCase{"ANameThatIsNoNumberIsIndexZero",
                {{"main", good()}},
                0,
                [](const LockerV1Writer& w) { EXPECT_EQ(read(w).key, w.contentKey); }},
        KeyCase{"AnOpenedKeyThatIsNotTheMetadataKey",
                {{"0", LockerV1Writer::wrap(kOtherKey)}},
                0,
                notAuthentic}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileMetadataV1, TheMetadataMemberMayBeMissingOrOfAnotherKind) {
    // Members that are absent or of the wrong kind count as an empty key list, so each document
    // ends in the same error as a list without members.
    for (const char* document : {"", "[]", "{\"metadata\":3,\"file\":[]}", "{\"file\":{}}"}) {
        EXPECT_CX_THROW(FileMetadataV1::decrypt(document, cxtest::legacyKeys().privateKey),
                        CxCoreException, CxCoreException::FailedToDecryptLockerV1File,
                        "Failed to decrypt Locker V1 file. No metadata keys could be decrypted");
    }
}

// Each text function receives a sound encrypted text and returns a damaged one. Its last 28
// characters are the 4-character separator "fA==" and the 24 Base64 characters of a 16-byte
// initialization vector; what precedes them is ciphertext with its tag.
struct TextCase {
    const char* name;
    std::function<QString(const QString& sound)> text;
    std::string reason;  // empty: the authentication error

    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class EncryptedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(EncryptedText, IsRefused) {
    LockerV1Writer writer;
    // The plaintext given here never matters, because each case is refused before JSON is parsed.
    writer.encryptedText = GetParam().text(writer.encryptMetadata("eyJrZXkiOiIifQ=="));
    if (GetParam().reason.empty()) {
        notAuthentic(writer);
    } else {
        EXPECT_CX_THROW(read(writer), CxCoreException, CxCoreException::FailedToDecryptLockerV1File,
                        "Failed to decrypt Locker V1 file. " + GetParam().reason);
    }
}

// Used to rebuild a tail. With one character appended after it, the last 28 characters begin with
// "A==", so the separator is no longer at the expected offset.
const QString kIvText = QString::fromLatin1(QByteArray(16, '\x44').toBase64());

INSTANTIATE_TEST_SUITE_P(
    FileMetadataV1, EncryptedText,
    ::testing::Values(
        TextCase{"TwentySevenCharacters", [](const QString& s) { return s.right(27); },
                 "Encrypted metadata is too short. Size: 27, expected: 28"},
        TextCase{"Empty", [](const QString&) { return QString(); },
                 "Encrypted metadata is too short. Size: 0, expected: 28"},
        TextCase{"NoSeparator",
                 [](const QString& s) { return s.left(s.size() - 28) + "fB==" + kIvText; },
                 "Encrypted metadata separator is not found at expected offset"},
        TextCase{"SeparatorOneOff",
                 [](const QString& s) { return s.left(s.size() - 28) + "fA==" + kIvText + "A"; },
                 "Encrypted metadata separator is not found at expected offset"},
        TextCase{"CiphertextNotBase64", [](const QString& s) { return "@@@@" + s.right(28); },
                 "Failed to decode ciphertext, iv and tag"},
        TextCase{"IvNotBase64",
                 [](const QString& s) { return s.left(s.size() - 24) + QString(24, '*'); },
                 "Failed to decode ciphertext, iv and tag"},
        // Nothing or fewer than 16 bytes before the separator: no whole tag to check.
        TextCase{"NoCiphertext", [](const QString& s) { return s.right(28); }, ""},
        TextCase{"BlobShorterThanATag",
                 [](const QString& s) {
                     // 15 bytes encode to 20 characters, so the text is long enough and decodes,
                     // but holds one byte less than a tag.
                     return QString::fromLatin1(QByteArray(15, 'x').toBase64()) + s.right(28);
                 },
                 ""},
        TextCase{"ChangedCiphertext",
                 [](const QString& s) {
                     QString t = s;
                     // Picking A or B this way always changes the character yet keeps it valid
                     // Base64, so decoding passes and only the tag check can notice.
                     t[0] = t[0] == 'A' ? 'B' : 'A';
                     return t;
                 },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlainCase {
    const char* name;
    QByteArray document;
    std::string reason;

    friend void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }
};

class DecryptedMetadata : public ::testing::TestWithParam<PlainCase> {};

// The document is encrypted properly here, so key lookup and authentication pass and the refusal
// comes from reading the JSON. An empty object is refused with the same reason as an array.
TEST_P(DecryptedMetadata, IsRefused) {
    LockerV1Writer writer;
    writer.decryptedMetadata = GetParam().document;
    EXPECT_CX_THROW(read(writer), CxCoreException, CxCoreException::FailedToDecryptLockerV1File,
                    "Failed to decrypt Locker V1 file. " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    FileMetadataV1, DecryptedMetadata,
    ::testing::Values(
        PlainCase{"NotJson", "key=abc", "Failed to parse decrypted metadata JSON"},
        PlainCase{"Empty", "", "Failed to parse decrypted metadata JSON"},
        PlainCase{"EmptyObject", "{}", "Failed to convert decrypted metadata JSON to object"},
        PlainCase{"Array", "[1,2]", "Failed to convert decrypted metadata JSON to object"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
