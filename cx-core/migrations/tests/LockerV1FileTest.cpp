/*
 * Writes first-generation files to disk, sound or damaged at a chosen place, and checks what
 * decryptLockerV1File leaves at the output and in the sandbox. Such a file is a magic text, a
 * length-prefixed compressed metadata block, the encrypted content and a 16-byte tag. Structural
 * damage is reported as a CxCoreException with kFormatError, while a failed cipher step is a
 * CryptoException. Neither may leave plaintext behind, so tests of both kinds follow the error
 * check with expectNothingLeft(). Refusals of huge declared sizes are also run in a child process
 * with limited memory.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileSandbox.h"
#include "legacy/LockerV1File.h"
#include "support/ExpectThrow.h"
#include "support/LockerV1Writer.h"
#include "support/TempDir.h"

namespace {

using cxcore::CxCoreException;
using cxcrypto::CryptoException;
using cxtest::LockerV1Writer;

constexpr auto kFormatError = CxCoreException::FailedToDecryptLockerV1File;

std::string reason(const std::string& text) {
    return "Failed to decrypt Locker V1 file. " + text;
}

// Byte i is 7 * i + 3 modulo 256, so the content starts 3, 10, 17 and neighbouring bytes differ.
QByteArray repeated(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    return bytes;
}

// A locker file on the root disk, decrypted into a sandbox beside it.
class LockerV1FileTest : public ::testing::Test {
protected:
    // Stays outside the sandbox, so the sandbox's entry count covers only outputs and scratch
    // files.
    cxfs::AbsolutePath input() const { return cxfs::AbsolutePath((m_dir / "object").string()); }
    cxfs::AbsolutePath output() const { return m_sandbox.path() / cxfs::Filename("plain"); }

    void write(const QByteArray& bytes) const { cxtest::writeBytes(input().utf8(), bytes); }

    void decrypt() const { decryptTo(output()); }
    void decryptTo(const cxfs::AbsolutePath& target) const {
        cxcore::decryptLockerV1File(input(), target, cxtest::legacyKeys().privateKey, m_sandbox);
    }

    std::string outputText() const { return cxtest::readFile(output().native()); }

    // After a failure: nothing at the output and no scratch file left in the sandbox.
    void expectNothingLeft() const {
        EXPECT_FALSE(std::filesystem::exists(output().native()));
        EXPECT_TRUE(m_sandbox.isEmpty()) << m_sandbox.debugList();
    }

    cxtest::TempDir m_dir;
    // Needs m_dir's path, so it is declared after it; destruction runs in reverse and the sandbox
    // goes before its parent folder.
    cxfs::FileSandbox m_sandbox{std::nullopt, cxfs::AbsolutePath(m_dir.path().string())};
};

// --- content sizes ------------------------------------------------------------------------------

class ContentSize : public LockerV1FileTest, public ::testing::WithParamInterface<int> {};

TEST_P(ContentSize, DecryptsToThePlainContent) {
    LockerV1Writer writer;
    writer.content = repeated(GetParam());
    write(writer.build());

    decrypt();

    EXPECT_EQ(outputText(), writer.content.toStdString());
    EXPECT_EQ(m_sandbox.entryCount(), 1u) << m_sandbox.debugList();
}

// Empty, one piece exactly, one piece and a byte, several pieces and a tail.
INSTANTIATE_TEST_SUITE_P(LockerV1File, ContentSize,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 3 * 4096 + 17));

// --- magic --------------------------------------------------------------------------------------

struct MagicCase {
    const char* name;
    std::function<QByteArray(const QByteArray& soundFile)> bytes;

    friend void PrintTo(const MagicCase& c, std::ostream* out) { *out << c.name; }
};

class Magic : public LockerV1FileTest, public ::testing::WithParamInterface<MagicCase> {};

QByteArray withMagic(const QString& magic) {
    LockerV1Writer writer;
    writer.magic = magic;
    return writer.build();
}

TEST_P(Magic, IsRefusedWithTheExpectedMagicInTheReason) {
    write(GetParam().bytes(LockerV1Writer().build()));
    EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError, reason("Magic 'CX01' not found"));
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    LockerV1File, Magic,
    ::testing::Values(MagicCase{"OtherDigit", [](const QByteArray&) { return withMagic("CX02"); }},
                      MagicCase{"LowerCase", [](const QByteArray&) { return withMagic("cx01"); }},
                      MagicCase{"Shorter", [](const QByteArray&) { return withMagic("CX0"); }},
                      MagicCase{"Longer", [](const QByteArray&) { return withMagic("CX01 "); }},
                      MagicCase{"EmptyText", [](const QByteArray&) { return withMagic(""); }},
                      MagicCase{"NullText", [](const QByteArray&) { return withMagic(QString()); }},
                      MagicCase{"Latin1Bytes",
                                [](const QByteArray& sound) {
                                    // A QDataStream string holds a byte count and UTF-16 text, so
                                    // the sound magic takes 4 + 8 = 12 bytes. Here a count of 4 is
                                    // followed by one byte per letter, which reads as two
                                    // characters. The literal is split because "\x04CX01" would
                                    // take the C as another hex digit, and the size 8 is given
                                    // because the literal contains null bytes.
                                    return QByteArray(
                                               "\0\0\0\x04"
                                               "CX01",
                                               8) +
                                           sound.mid(12);
                                }},
                      MagicCase{"EmptyFile", [](const QByteArray&) { return QByteArray(); }},
                      MagicCase{"CutInTheMagic",
                                [](const QByteArray& sound) { return sound.left(9); }}),
    [](const auto& info) { return std::string(info.param.name); });

// No input is written, and the absent file gives the same error as an empty one.
TEST_F(LockerV1FileTest, AnInputThatCannotBeOpenedReadsAsEmpty) {
    EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError, reason("Magic 'CX01' not found"));
    expectNothingLeft();
}

// --- content and tag ----------------------------------------------------------------------------

TEST_F(LockerV1FileTest, AFileEndingBeforeAWholeTagFailsWithTheTagReason) {
    // For 3 bytes of content, 19 bytes follow the metadata block and 5 are cut; for none, 16
    // follow and 2 are cut.
    for (int content : {0, 3}) {
        LockerV1Writer writer;
        writer.content = repeated(content);
        const QByteArray sound = writer.build();
        write(sound.left(sound.size() - content - 2));  // 14 bytes after the metadata block
        EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError,
                        reason("Failed to read tag from encrypted file"));
        expectNothingLeft();
    }
}

TEST_F(LockerV1FileTest, AChangedContentByteOrTagByteFailsAuthenticationAndLeavesNoFile) {
    LockerV1Writer writer;
    writer.content = repeated(5000);
    const QByteArray sound = writer.build();
    // Counted from the end: 17 is the last content byte, 4112 is content byte 904 of 5000 and so
    // lies in the first 4096-byte piece, 1 and 16 are the last and first tag bytes.
    for (int fromEnd : {16 + 1, 16 + 4096, 1, 16}) {
        QByteArray changed = sound;
        changed[changed.size() - fromEnd] =
            static_cast<char>(changed[changed.size() - fromEnd] ^ 1);
        write(changed);
        EXPECT_CX_THROW(decrypt(), CryptoException, CryptoException::AesDecryptionFailed,
                        "Failed to authenticate AES128 decrypted plain text");
        expectNothingLeft();
    }
}

// The migration passes <sandbox>/<object>_dec as the output: the very name the scratch file once
// had. Unverified plaintext must never be left there.
TEST_F(LockerV1FileTest, TheScratchFileIsNeverTheOutputTheMigrationPasses) {
    const cxfs::AbsolutePath target = m_sandbox.path() / cxfs::Filename("object_dec");
    LockerV1Writer writer;
    writer.content = repeated(100);
    QByteArray bad = writer.build();
    // 20 from the end is 4 bytes ahead of the 16-byte tag: content byte 96 of 100.
    bad[bad.size() - 20] = static_cast<char>(bad[bad.size() - 20] ^ 1);
    write(bad);
    EXPECT_THROW(decryptTo(target), CryptoException);
    EXPECT_FALSE(std::filesystem::exists(target.native()));
    EXPECT_TRUE(m_sandbox.isEmpty()) << m_sandbox.debugList();

    write(writer.build());
    decryptTo(target);
    EXPECT_EQ(cxtest::readFile(target.native()), writer.content.toStdString());
    EXPECT_EQ(m_sandbox.entryCount(), 1u) << m_sandbox.debugList();
}

TEST_F(LockerV1FileTest, AnExistingOutputIsReplacedOnSuccessAndKeptOnFailure) {
    cxtest::writeFile(output().native(), "earlier");
    LockerV1Writer writer;
    writer.content = "later";
    QByteArray bad = writer.build();
    bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 1);
    write(bad);
    // The failed run must not touch the earlier file, so plaintext may replace the output only
    // after its tag has been verified.
    EXPECT_THROW(decrypt(), CryptoException);
    EXPECT_EQ(outputText(), "earlier");

    write(writer.build());
    decrypt();
    EXPECT_EQ(outputText(), "later");
}

TEST_F(LockerV1FileTest, AContentKeyOfTheWrongLengthFailsWithTheKeyLengthError) {
    for (int size : {15, 17}) {
        LockerV1Writer writer;
        // The metadata itself is sound and authentic; only the key inside has the wrong length, so
        // the refusal comes as a CryptoException and not as a format error.
        writer.decryptedMetadata = QByteArray("{\"key\":\"") + QByteArray(size, '\x11').toBase64() +
                                   "\",\"originalFilename\":\"a\"}";
        write(writer.build());
        EXPECT_CX_THROW(decrypt(), CryptoException, CryptoException::InvalidInputLength,
                        "Invalid length of input. Required 16, provided " + std::to_string(size));
        expectNothingLeft();
    }
}

TEST_F(LockerV1FileTest, AnIvTheCipherCannotTakeIsACryptoError) {
    for (const QByteArray& iv : {QByteArray(), QByteArray(4096, 'v')}) {
        LockerV1Writer writer;
        writer.content = "abc";
        writer.ivText = QString::fromLatin1(iv.toBase64());
        write(writer.build());
        EXPECT_THROW(decrypt(), CryptoException);
        expectNothingLeft();
    }
}

TEST_F(LockerV1FileTest, TheContentIvMayHaveAnyLengthTheCipherTakes) {
    LockerV1Writer writer;
    writer.contentIv = QByteArray(12, '\x07');
    writer.content = repeated(300);
    write(writer.build());
    decrypt();
    EXPECT_EQ(outputText(), writer.content.toStdString());
}

// --- declared sizes -----------------------------------------------------------------------------

QByteArray blockWithLength(quint32 length, const QByteArray& following) {
    // Writes a magic and a block length that need not match what follows. writeRawData adds no
    // length of its own, unlike streaming a QByteArray, so the declared length stands alone before
    // the bytes.
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << QStringLiteral("CX01") << length;
    stream.writeRawData(following.constData(), following.size());
    return out;
}

QByteArray withDeclaredSize(QByteArray block, quint32 declared) {
    // qCompress puts the uncompressed size in front of the zlib data as four big-endian bytes.
    // Overwriting them with 1024 gives 0, 0, 4, 0 and leaves the stream itself alone.
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<char>((declared >> (24 - 8 * i)) & 0xFF);
    }
    return block;
}

// Runs the decryption in a child whose address space cannot grow by the sizes the file declares:
// a refusal that allocated them first would die there.
void expectRefusedWithinMemoryLimit(const std::function<void()>& decrypt,
                                    const std::string& expectedText) {
    // A limit on the address space applies to the whole process, so it is set in a child and the
    // test process stays unaffected.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit: returning would run the rest of the tests twice and
    // destroy the fixture, whose temporary folder the parent still uses.
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        {
            std::ifstream self("/proc/self/statm");
            std::size_t pages = 0;
            self >> pages;
            // The first field of statm is the current virtual size in pages; the child may grow by
            // 256 MiB, far less than the nearly 4 GiB that some files declare.
            limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) +
                             (std::size_t{256} << 20);
        }
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            decrypt();
        } catch (const CxCoreException& e) {
            // Only the end of the message is compared, so callers can leave out the common prefix.
            const std::string what = e.what();
            ::_exit(what.size() >= expectedText.size() &&
                            what.compare(what.size() - expectedText.size(), expectedText.size(),
                                         expectedText) == 0
                        ? 0
                        : 1);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited by itself, hence this check first.
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: other text, 2: other failure, 3: no failure";
}

TEST_F(LockerV1FileTest, AHugeMetadataBlockLengthIsRefusedWithoutAllocatingIt) {
    // The two lengths are far above the limit and one byte above it. 0xFFFFFFFF is absent because
    // QDataStream uses it for a null byte array; that case is tested with the unreadable blocks.
    for (quint32 length : {quint32(0xFFFFFFFE), quint32(16 * 1024 * 1024 + 1)}) {
        write(blockWithLength(length, repeated(64)));
        EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError,
                        reason("Metadata block is too large. Size: " + std::to_string(length) +
                               ", limit: 16777216"));
        expectNothingLeft();
    }
    // The loop left the smaller length in the file, so the huge one is written again before the
    // child runs.
    write(blockWithLength(0xFFFFFFFE, repeated(64)));
    expectRefusedWithinMemoryLimit([this] { decrypt(); },
                                   "Metadata block is too large. Size: "
                                   "4294967294, limit: 16777216");
}

TEST_F(LockerV1FileTest, AHugeDeclaredUncompressedSizeIsRefusedWithoutAllocatingIt) {
    const QByteArray sound = qCompress(LockerV1Writer().metadataDocument());
    // Here 0xFFFFFFFF is an ordinary size, since these four bytes belong to the compressed data
    // and not to QDataStream.
    for (quint32 declared : {quint32(0xFFFFFFFF), quint32(16 * 1024 * 1024 + 1)}) {
        write(
            LockerV1Writer::assemble("CX01", withDeclaredSize(sound, declared), QByteArray(16, 0)));
        EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError,
                        reason("Uncompressed metadata is too large. Size: " +
                               std::to_string(declared) + ", limit: 16777216"));
        expectNothingLeft();
    }
    write(LockerV1Writer::assemble("CX01", withDeclaredSize(sound, 0xFFFFFFFF), QByteArray(16, 0)));
    expectRefusedWithinMemoryLimit([this] { decrypt(); },
                                   "Uncompressed metadata is too large. "
                                   "Size: 4294967295, limit: 16777216");
}

TEST_F(LockerV1FileTest, AFileLargerThanTheFormatAllowsIsRefusedBeforeReading) {
    // A sound file made sparse past the limit: only its size is beyond what the format allows.
    write(LockerV1Writer().build());
    // The size check must come first: the sound magic and metadata at the start would otherwise be
    // accepted.
    std::filesystem::resize_file(input().native(), cxcore::kMaxLockerV1FileSize + 1);
    EXPECT_CX_THROW(
        decrypt(), CxCoreException, kFormatError,
        reason("File is too large. Size: " + std::to_string(cxcore::kMaxLockerV1FileSize + 1) +
               ", limit: " + std::to_string(cxcore::kMaxLockerV1FileSize)));
    expectNothingLeft();
}

TEST_F(LockerV1FileTest, MetadataThatInflatesBeyondItsDeclaredSizeReadsAsEmpty) {
    // 64 MiB of zeros in a block of about 64 KiB that claims 1 KiB: a decompression bomb.
    const QByteArray bomb = withDeclaredSize(qCompress(QByteArray(64 << 20, '\0'), 9), 1024);
    // The claimed 1024 bytes pass the size limit, so the inflation itself has to stop at the
    // claim. The block then counts as an empty document, which is why the error speaks of keys.
    write(LockerV1Writer::assemble("CX01", bomb, QByteArray(16, 0)));
    expectRefusedWithinMemoryLimit([this] { decrypt(); }, "No metadata keys could be decrypted");
}

TEST_F(LockerV1FileTest, BlocksThatDoNotUncompressReadAsADocumentWithoutKeys) {
    const QByteArray sound = qCompress(LockerV1Writer().metadataDocument());
    const QByteArray blocks[] = {
        QByteArray(),                                 // empty
        sound.left(3),                                // no whole declared size
        sound.left(sound.size() / 2),                 // a cut stream
        withDeclaredSize(sound, 10),                  // declares less than it holds
        QByteArray("\0\0\0\x10garbage-garbage", 19),  // not zlib
    };
    // None of these has an error of its own: each gives an empty document, and the failure appears
    // when no key is found in it.
    for (const QByteArray& block : blocks) {
        write(LockerV1Writer::assemble("CX01", block, QByteArray(16, 0)));
        EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError,
                        reason("No metadata keys could be decrypted"));
    }
    // A null block and a block cut off by the end of the file read the same way.
    for (quint32 length : {quint32(0xFFFFFFFF), quint32(16 * 1024 * 1024)}) {
        write(blockWithLength(length, sound));
        EXPECT_CX_THROW(decrypt(), CxCoreException, kFormatError,
                        reason("No metadata keys could be decrypted"));
    }
    expectNothingLeft();
}

}  // namespace
