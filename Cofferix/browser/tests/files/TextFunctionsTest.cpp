/*
 * Checks the text helpers for file sizes, file names, separators, truncation, email addresses and
 * Base64 by calling them with fixed input and comparing the whole result. Most groups are
 * table-driven: a struct describes a row, an empty fixture class carries it as its parameter, one
 * TEST_P body makes the call, and the instantiation below it lists the rows. A new edge case is
 * therefore usually a new row rather than a new test. The cases share nothing but constants, so
 * they can run in any order. The Base64 case also passes in a pair of coding functions, which lets
 * it make one half fail.
 */
#include <gtest/gtest.h>

#include <QString>

#include "common/text/TextFunctions.h"

namespace cofferix {
namespace {

// U+202E is the right-to-left override: text after it is displayed backwards. With it left in,
// "invoice", the override and "fdp.exe" would be displayed as "invoiceexe.pdf", hiding the real
// extension.
const QString kOverride = QString(QChar(0x202E));

struct SizeCase {
    // None leaves the number of decimals to the formatter, which is not the same as 0.
    std::optional<int> decimals;
    bool forceMegabytes;
    std::int64_t bytes;
    const char* expected;
};

class FormatFileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatFileSizeTest, WritesTheUnitAfterTheNumber) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(formatFileSize(c.decimals, c.forceMegabytes, c.bytes).toStdString(), c.expected);
}

// The unit follows from the byte count before rounding: 1048575 is one byte short of a megabyte,
// so it stays in KB and rounds up to "1024 KB". With no decimals given, KB values are whole (1536
// / 1024 = 1.5 gives "2 KB"). In MB, 1100000 bytes is about 1.049 and loses its decimals, while
// 1153434 is just over 1.1 and keeps two. Negative counts stay in bytes unless megabytes are
// forced.
INSTANTIATE_TEST_SUITE_P(
    Counts, FormatFileSizeTest,
    ::testing::Values(SizeCase{std::nullopt, false, 0, "0 B"}, SizeCase{std::nullopt, false, 512, "512 B"},
                      SizeCase{std::nullopt, false, 1023, "1023 B"},
                      SizeCase{std::nullopt, false, 1024, "1 KB"},
                      SizeCase{std::nullopt, false, 1536, "2 KB"},
                      SizeCase{std::nullopt, false, 1048575, "1024 KB"},
                      SizeCase{std::nullopt, false, 1048576, "1 MB"},
                      SizeCase{std::nullopt, false, 1153434, "1.10 MB"},
                      SizeCase{std::nullopt, false, 1100000, "1 MB"},
                      SizeCase{std::nullopt, false, 1073741823, "1024.00 MB"},
                      SizeCase{std::nullopt, false, 1073741824, "1 GB"},
                      SizeCase{std::nullopt, false, 3221225472, "3 GB"},
                      SizeCase{1, false, 1610612736, "1.5 GB"},
                      SizeCase{std::nullopt, true, 0, "0 MB"},
                      SizeCase{std::nullopt, true, 1536, "0 MB"},
                      SizeCase{0, true, 1153434, "1 MB"},
                      SizeCase{std::nullopt, false, -5, "-5 B"},
                      SizeCase{std::nullopt, true, -5, "-5 MB"}));

struct NameCase {
    QString extension;
    QString name;
    QString expected;
};

class FileNameWithExtensionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameWithExtensionTest, DropsAnInnerOverrideAndAppendsTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(fileNameWithExtension(c.extension, c.name), c.expected);
}

// An override is dropped only between other characters; as the first or last character it stays.
// Two inner ones both go, so a, b and c close up to "abc". An empty extension adds no dot.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameWithExtensionTest,
    ::testing::Values(
        NameCase{"exe", "invoice" + kOverride + "fdp", "invoicefdp.exe"},
        NameCase{"", "report", "report"}, NameCase{"txt", "report", "report.txt"},
        NameCase{"", kOverride + "abc", kOverride + "abc"},
        NameCase{"", "abc" + kOverride, "abc" + kOverride},
        NameCase{"", "a" + kOverride + "b" + kOverride + "c", "abc"}));

TEST(TextFunctionsTest, LastCharacterIsAWholeGraphemeAndNoneForEmptyText) {
    EXPECT_EQ(lastCharacter(QString()), std::nullopt);
    EXPECT_EQ(lastCharacter(QStringLiteral("ab")), QStringLiteral("b"));
    // Each code point of the flag takes two UTF-16 units, so the expected result is four QChars
    // long. Taking the last QChar instead would return half of a surrogate pair.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");  // two code points
    EXPECT_EQ(lastCharacter("x" + flag), flag);
    const QString accented = QString::fromUtf8("e\xCC\x81");  // e and a combining acute
    EXPECT_EQ(lastCharacter("a" + accented), accented);
}

// The order is part of the contract, because both forms are compared as one joined string.
TEST(TextFunctionsTest, NineInvalidCharactersInTheirOrder) {
    EXPECT_EQ(invalidFileNameCharacters().join(QString()), QStringLiteral("<>:\"/\\|?*"));
    EXPECT_EQ(invalidFileNameCharactersText(), QStringLiteral("< > : \" / \\ | ? *"));
}

struct SeparatorCase {
    int every;
    QString text;
    QString expected;
};

class InsertingSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(InsertingSeparatorTest, GroupsCharacters) {
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(insertingSeparator(QStringLiteral(" "), c.every, c.text), c.expected);
}

// Separators go between groups and never at the end: 25 letters in fives get four spaces. A step
// of 0 leaves the text alone, and -1 separates each character. In the last row e and its accent
// count as one character, so the first group of two is the accented e and a. The literal there is
// split after \x81 because a and b are hex digits and would otherwise be read as part of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Groups, InsertingSeparatorTest,
    ::testing::Values(
        SeparatorCase{5, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDE FGHIJ KLMNO PQRST UVWXY"},
        SeparatorCase{5, "ABCDEF", "ABCDE F"}, SeparatorCase{0, "ABCDEF", "ABCDEF"},
        SeparatorCase{-1, "ABC", "A B C"}, SeparatorCase{2, "", ""},
        SeparatorCase{2, QString::fromUtf8("e\xCC\x81" "ab"), QString::fromUtf8("e\xCC\x81" "a b")}));

struct TruncationCase {
    QString text;
    int maximum;
    QString expected;
};

class TruncatedTest : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(TruncatedTest, KeepsThePrefixThatFitsWithAnEllipsis) {
    const TruncationCase& c = GetParam();
    EXPECT_EQ(truncated(c.text, c.maximum), c.expected);
}

const QString kForty = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD");

// The maximum includes the three dots: 29 leaves 29 - 3 = 26 characters of the text, and 5 leaves
// "ab". Text of exactly the maximum length is returned whole. Below 3 the dots are still written
// in full, so the result for 1 or 0 is longer than the maximum.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TruncatedTest,
    ::testing::Values(TruncationCase{kForty, 29, kForty.left(26) + "..."},
                      TruncationCase{kForty, 40, kForty}, TruncationCase{"", 3, ""},
                      TruncationCase{"abcd", 3, "..."}, TruncationCase{"abcdef", 5, "ab..."},
                      TruncationCase{"abcd", 1, "..."}, TruncationCase{"abcd", 0, "..."}));

struct EmailCase {
    QString text;
    bool valid;
};

// Four labels of 62 letters and their dots: 252 characters.
const QString kLabels = (QString(62, 'b') + ".").repeated(4);

class IsValidEmailTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(IsValidEmailTest, FollowsTheRulesAndThePattern) {
    EXPECT_EQ(isValidEmail(GetParam().text), GetParam().valid) << GetParam().text.toStdString();
}

// The long rows sit on either side of the length limit: 252 characters of labels plus "com" make
// 255 and pass, plus "coms" make 256 and fail. The other refusals cover a leading, trailing or
// doubled dot before the "@", a label ending in a hyphen, a domain without a dot and a last label
// of one letter.
INSTANTIATE_TEST_SUITE_P(
    Addresses, IsValidEmailTest,
    ::testing::Values(EmailCase{"a@b.cd", true}, EmailCase{"first.last@example.com", true},
                      EmailCase{"a..b@example.com", false}, EmailCase{"a@example", false},
                      EmailCase{"a@" + kLabels + "com", true},  // 255 after "@"
                      EmailCase{"a@" + kLabels + "coms", false},  // 256
                      EmailCase{"a@b-.cd", false}, EmailCase{"noatsign", false},
                      EmailCase{".a@b.cd", false}, EmailCase{"a.@b.cd", false},
                      EmailCase{"a@b.c", false}, EmailCase{"", false}));

// The core's coding cannot be linked below the identity layer; Qt's coding in the two
// alphabets stands in for it here, strict so that a wrong alphabet fails.
Base64Coding qtCoding() {
    const auto options = [](bool urlSafe) {
        // Without the abort flag Qt skips characters outside the alphabet and still reports
        // success, so decoding in the wrong alphabet would give wrong bytes instead of none.
        return QByteArray::AbortOnBase64DecodingErrors |
               (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding);
    };
    // The first function decodes and the second encodes. The helper lambda is captured by copy
    // because the returned functions outlive this call.
    return {[options](const std::string& text, bool urlSafe) -> std::optional<std::string> {
                const auto result = QByteArray::fromBase64Encoding(
                    QByteArray::fromStdString(text), options(urlSafe));
                if (!result) {
                    return std::nullopt;
                }
                return result.decoded.toStdString();
            },
            [](const std::string& bytes, bool urlSafe) -> std::optional<std::string> {
                return QByteArray::fromStdString(bytes)
                    .toBase64(urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding)
                    .toStdString();
            }};
}

TEST(TextFunctionsTest, NormalizedBase64WritesUrlSafeTextInTheStandardAlphabet) {
    // In the URL-safe alphabet "-" and "_" take the places of "+" and "/", so "-_8=" turns into
    // "+/8=". Text already in the standard alphabet is unchanged, and text that decodes in neither
    // comes back as given.
    EXPECT_EQ(normalizedBase64(QStringLiteral("-_8="), qtCoding()), QStringLiteral("+/8="));
    EXPECT_EQ(normalizedBase64(QStringLiteral("+/8="), qtCoding()), QStringLiteral("+/8="));
    EXPECT_EQ(normalizedBase64(QStringLiteral("not base64!"), qtCoding()),
              QStringLiteral("not base64!"));
    Base64Coding failingEncode = qtCoding();
    // Decoding still works here, so this reaches the path where only the encoding step fails; the
    // input must then come back untouched.
    failingEncode.encode = [](const std::string&, bool) { return std::nullopt; };
    EXPECT_EQ(normalizedBase64(QStringLiteral("-_8="), failingEncode), QStringLiteral("-_8="));
}

}  // namespace
}  // namespace cofferix
