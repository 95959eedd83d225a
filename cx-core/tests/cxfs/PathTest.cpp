/*
 * Pins down the rules of the path types: how a text is normalised or refused, how paths are
 * joined, split, ordered, printed and related to a root. Most rules stand as tables of inputs and
 * results that run through one parameterised test per type or operation, so a new case is usually
 * one more table row. The tables for construction share one checker, which compares either the
 * normalised text or the complete failure. The tests that relate paths to a root through links
 * build real folders, because the result there depends on what is on the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "FsFixtures.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/Path.h"

namespace cxfs {
namespace {

using E = FilesystemException;

// Outcome of building a value from a text: its normalised text, or the failure.
struct Expect {
    // Decides which half of the struct counts: with a text the construction must succeed, without
    // one it must fail with the code and message below.
    std::optional<std::string> text;
    E::ErrorCodes code = E::InvalidAbsolutePath;
    std::string message;
};
// The code and message stay at their empty values, since checkConstruction returns before reading
// them.
Expect ok(std::string text) { return {std::move(text), {}, {}}; }
Expect fails(E::ErrorCodes code, std::string message) { return {std::nullopt, code, message}; }

struct Case {
    std::string input;
    Expect expect;
};
// GoogleTest finds this function by the type of its argument and uses it to show the parameter;
// without it the raw bytes of the struct would be printed.
void PrintTo(const Case& c, std::ostream* out) { *out << "'" << c.input << "'"; }

// Builds a PathType from the input and compares the outcome with the table row. PathType needs a
// constructor from a string and utf8(), which lets the tables for absolute paths, relative paths
// and file names share it.
template <typename PathType>
void checkConstruction(const Case& c) {
    SCOPED_TRACE("input: '" + c.input + "'");
    if (c.expect.text) {
        EXPECT_EQ(PathType(c.input).utf8(), *c.expect.text);
        return;
    }
    try {
        PathType value(c.input);
        ADD_FAILURE() << "accepted as '" << value.utf8() << "'";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), c.expect.code);
        // The same code appears in two forms: as a number with 800000 added, and in the message as
        // 08- with five digits. A code of 12 would give 800012 and "Error 08-00012".
        EXPECT_EQ(e.errorCode(), 800000u + c.expect.code);
        EXPECT_EQ(e.what(), fmt::format("Error 08-{:05}: {}", static_cast<unsigned>(c.expect.code),
                                        c.expect.message));
    }
}

// The first string is the input, the second its normal form.
class NormalizeTable : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(NormalizeTable, MatchesTheLexicalRules) {
    EXPECT_EQ(detail::lexicallyNormal(GetParam().first), GetParam().second);
}

// In the first row the empty elements and "." vanish and ".." takes back c, which leaves /a/b/d. A
// ".." at the root is dropped, while one at the start of a relative text has nothing to take back
// and stays. A text used up completely becomes ".", but an empty one stays empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizeTable,
    ::testing::Values(std::pair{"/a//b/./c/../d/", "/a/b/d"}, std::pair{"/..", "/"},
                      std::pair{"a/..", "."}, std::pair{"a/b/..", "a"}, std::pair{"../a", "../a"},
                      std::pair{"./", "."}, std::pair{"", ""}, std::pair{"//a", "/a"},
                      std::pair{"a/.", "a"}, std::pair{"../../a/..", "../.."},
                      std::pair{"/a/b/../../..", "/"}));

class AbsolutePathTable : public ::testing::TestWithParam<Case> {};
TEST_P(AbsolutePathTable, NormalisesOrRefuses) { checkConstruction<AbsolutePath>(GetParam()); }
// In the first row two names meet three "..", and the surplus one stops at the root. A text
// without a leading slash is refused, even when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, AbsolutePathTable,
    ::testing::Values(Case{"/a/b/../../..", ok("/")}, Case{"/a/./b//", ok("/a/b")},
                      Case{"/", ok("/")}, Case{"//", ok("/")}, Case{"/x/", ok("/x")},
                      Case{"", fails(E::InvalidAbsolutePath, "Invalid absolute path ''")},
                      Case{"a/b", fails(E::InvalidAbsolutePath, "Invalid absolute path 'a/b'")},
                      Case{"..", fails(E::InvalidAbsolutePath, "Invalid absolute path '..'")}));

class RelativePathTable : public ::testing::TestWithParam<Case> {};
TEST_P(RelativePathTable, NormalisesOrRefuses) { checkConstruction<RelativePath>(GetParam()); }
// An empty text and one that normalises to "." both become the empty path. The check for ".."
// comes after normalising: a/../../b is refused as '../b', and the message quotes that form. It
// compares whole elements, so "..a" is an ordinary name. An absolute text is refused with empty
// brackets in place of a reason.
INSTANTIATE_TEST_SUITE_P(
    Texts, RelativePathTable,
    ::testing::Values(
        Case{".", ok("")}, Case{"a/..", ok("")}, Case{"", ok("")}, Case{"a//b/", ok("a/b")},
        Case{"..a/b", ok("..a/b")}, Case{"./x/./y/..", ok("x")},
        Case{"a/../../b",
             fails(E::InvalidRelativePath, "Invalid relative path '../b' (starts with '..')")},
        Case{"..", fails(E::InvalidRelativePath, "Invalid relative path '..' (starts with '..')")},
        Case{"/x", fails(E::InvalidRelativePath, "Invalid relative path '/x' ()")},
        Case{"/", fails(E::InvalidRelativePath, "Invalid relative path '/' ()")}));

class FilenameTable : public ::testing::TestWithParam<Case> {};
TEST_P(FilenameTable, JudgesTheTextAsWritten) { checkConstruction<Filename>(GetParam()); }
// File names are not normalised first: "a/" is refused instead of being cut to "a". A text made of
// slashes alone gets a reason of its own. The empty name is allowed and is what filename() gives
// for the root.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilenameTable,
    ::testing::Values(
        Case{"", ok("")}, Case{"..a", ok("..a")}, Case{".hidden", ok(".hidden")},
        Case{"a b", ok("a b")},
        Case{"a/b", fails(E::InvalidFilename, "Invalid filename 'a/b'. ()")},
        Case{"a/", fails(E::InvalidFilename, "Invalid filename 'a/'. ()")},
        Case{"/a", fails(E::InvalidFilename, "Invalid filename '/a'. ()")},
        Case{"/", fails(E::InvalidFilename, "Invalid filename '/'. (root path is not a filename)")},
        Case{"//",
             fails(E::InvalidFilename, "Invalid filename '//'. (root path is not a filename)")},
        Case{"..",
             fails(E::InvalidFilename, "Invalid filename '..'. ('.' and '..' are no filenames)")},
        Case{".",
             fails(E::InvalidFilename, "Invalid filename '.'. ('.' and '..' are no filenames)")}));

// A zero byte would cut the text short at every system call: such a path names another entry.
TEST(PathText, RefusesAZeroByte) {
    // The length is passed because a string built from the literal alone would end at the zero
    // byte.
    const std::string text("a\0b", 3);
    // Gives the code as an int, so that -1 can stand for no exception.
    const auto code = [](auto make) {
        try {
            make();
        } catch (const E& e) {
            return static_cast<int>(e.errorCodes());
        }
        return -1;
    };
    // The slash makes the text absolute, which leaves the zero byte as the one reason to refuse
    // it.
    EXPECT_EQ(code([&] { AbsolutePath("/" + text); }), E::InvalidAbsolutePath);
    // The braces matter: with parentheses this statement would declare a new variable named text
    // and never look at the string.
    EXPECT_EQ(code([&] { RelativePath{text}; }), E::InvalidRelativePath);
    EXPECT_EQ(code([&] { Filename{text}; }), E::InvalidFilename);
    EXPECT_EQ(code([&] { convertPath(text); }), E::InvalidRelativePath);
}

TEST(AbsolutePath, DefaultIsRoot) { EXPECT_EQ(AbsolutePath().utf8(), "/"); }

TEST(AbsolutePath, TakesOverANativePath) {
    EXPECT_EQ(AbsolutePath(std::filesystem::path("/x/./y/")).utf8(), "/x/y");
}

// One row for both joining tests; an empty side means the empty path.
struct JoinCase {
    std::string left;
    std::string right;
    std::string joined;
};
void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << "'" << c.left << "' / '" << c.right << "'";
}

class JoinAbsolute : public ::testing::TestWithParam<JoinCase> {};
TEST_P(JoinAbsolute, AppendsWithOneSeparator) {
    const auto& c = GetParam();
    EXPECT_EQ((AbsolutePath(c.left) / RelativePath(c.right)).utf8(), c.joined);
    // A right side without a slash is also a valid Filename, so these rows check the assigning
    // operator with that type too. Rows such as "a/b" are left out here because Filename refuses
    // them.
    if (c.right.find('/') == std::string::npos) {
        AbsolutePath value(c.left);
        value /= Filename(c.right);
        EXPECT_EQ(value.utf8(), c.joined);
    }
}
// Joining to the root must not double the slash, and joining an empty path must not leave one at
// the end.
INSTANTIATE_TEST_SUITE_P(Cases, JoinAbsolute,
                         ::testing::Values(JoinCase{"/", "a", "/a"}, JoinCase{"/x", "a/b", "/x/a/b"},
                                           JoinCase{"/x", "", "/x"}, JoinCase{"/", "", "/"}));

class JoinRelative : public ::testing::TestWithParam<JoinCase> {};
TEST_P(JoinRelative, AppendsWithOneSeparator) {
    const auto& c = GetParam();
    EXPECT_EQ((RelativePath(c.left) / RelativePath(c.right)).utf8(), c.joined);
    RelativePath value(c.left);
    value /= RelativePath(c.right);
    EXPECT_EQ(value.utf8(), c.joined);
}
// An empty left side must not put a slash in front, which would turn the result into an absolute
// path.
INSTANTIATE_TEST_SUITE_P(Cases, JoinRelative,
                         ::testing::Values(JoinCase{"", "a", "a"}, JoinCase{"a", "", "a"},
                                           JoinCase{"", "", ""}, JoinCase{"a/b", "c/d", "a/b/c/d"}));

// Both splitting tests use it: the path, then its expected last name and parent.
struct SplitCase {
    std::string path;
    std::string filename;
    std::string parent;
};
void PrintTo(const SplitCase& c, std::ostream* out) { *out << "'" << c.path << "'"; }

class SplitAbsolute : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitAbsolute, GivesLastNameAndParent) {
    const AbsolutePath path(GetParam().path);
    EXPECT_EQ(path.filename().utf8(), GetParam().filename);
    EXPECT_EQ(path.parent().utf8(), GetParam().parent);
}
// The root is its own parent and has an empty name. A loop that climbs by parent() has to stop
// there, as the path no longer changes.
INSTANTIATE_TEST_SUITE_P(Cases, SplitAbsolute,
                         ::testing::Values(SplitCase{"/", "", "/"}, SplitCase{"/a", "a", "/"},
                                           SplitCase{"/a/b.txt", "b.txt", "/a"}));

class SplitRelative : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitRelative, GivesLastNameAndParent) {
    const RelativePath path(GetParam().path);
    EXPECT_EQ(path.filename().utf8(), GetParam().filename);
    EXPECT_EQ(path.parent().utf8(), GetParam().parent);
}
// The parent of a single element is the empty path, and the empty path is its own parent.
INSTANTIATE_TEST_SUITE_P(Cases, SplitRelative,
                         ::testing::Values(SplitCase{"", "", ""}, SplitCase{"a", "a", ""},
                                           SplitCase{"a/b/c", "c", "a/b"}));

TEST(Filename, ConvertsToAOneElementRelativePath) {
    EXPECT_EQ(RelativePath(Filename("x")).utf8(), "x");
    EXPECT_TRUE(RelativePath(Filename()).empty());
}

TEST(RelativePathCreate, ExpressesAPathBelowItsRoot) {
    EXPECT_EQ(RelativePath::create(AbsolutePath("/x/y/z"), AbsolutePath("/x/y")).utf8(), "z");
    // A path equal to its root gives the empty path, not ".".
    EXPECT_EQ(RelativePath::create(AbsolutePath("/x/y"), AbsolutePath("/x/y")).utf8(), "");
    EXPECT_EQ(RelativePath::create(RelativePath("q/r/s"), RelativePath("q")).utf8(), "r/s");
    EXPECT_EQ(RelativePath::create(RelativePath("q"), RelativePath()).utf8(), "q");
}

TEST(RelativePathCreate, RefusesAPathOutsideTheRoot) {
    try {
        // Both paths lie in /x, but the result may not climb out of the root with "..", so a
        // sibling is refused.
        RelativePath::create(AbsolutePath("/x/z"), AbsolutePath("/x/y"));
        FAIL() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.errorCodes(), E::RelativePathNotBelowRoot);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("because root '/x/y' is not part of path "
                                                   "'/x/z'."));
    }
    EXPECT_THROW(RelativePath::create(AbsolutePath("/a"), AbsolutePath("/b")), E);
}

TEST(RelativePathCreate, RelatesAFolderReachedThroughALink) {
    testing::ScratchFolder scratch;
    const auto real = scratch.makeFolder("real/inner");
    // From here on scratch/link and scratch/real name the same folder.
    std::filesystem::create_directory_symlink(real.parent().native(), (scratch / "link").native());
    const auto viaLink = scratch / "link/inner/file";
    // The texts have no common prefix beyond the scratch folder; the relation appears once the
    // link is resolved. The last element does not exist and is taken as written.
    EXPECT_EQ(RelativePath::create(viaLink, real.parent()).utf8(), "inner/file");
    // The same the other way round, with the link as the root.
    EXPECT_EQ(RelativePath::create(real / Filename("new"), scratch / "link").utf8(), "inner/new");
}

// A root holding a folder, a link to it and a link to a folder outside the root.
struct LinkedRoot {
    // below() can be used here because the members, root among them, are initialised before the
    // constructor body runs.
    LinkedRoot() {
        scratch.makeFolder("root/real/inner");
        scratch.makeFolder("outside");
        // The link text is relative to the folder holding the link, so "real" means root/real.
        std::filesystem::create_directory_symlink("real", below("inside").native());
        std::filesystem::create_directory_symlink((scratch / "outside").native(),
                                                  below("out").native());
    }
    AbsolutePath below(const char* rest) const { return root / RelativePath(rest); }

    // Must stay declared before root, whose initialiser calls it.
    testing::ScratchFolder scratch;
    AbsolutePath root = scratch.makeFolder("root");
};

TEST(RelativePathCreate, ResolvesALinkBelowTheRootAndTakesMissingPartsByTheirText) {
    const LinkedRoot linked;
    const auto& root = linked.root;
    const auto& scratch = linked.scratch;
    const auto below = [&](const char* rest) { return linked.below(rest); };
    EXPECT_EQ(RelativePath::create(below("real/inner/file"), root).utf8(), "real/inner/file");
    // The link "inside" is replaced by its target, so the result names root/real.
    EXPECT_EQ(RelativePath::create(below("inside/inner/file"), root).utf8(), "real/inner/file");
    EXPECT_EQ(RelativePath::create(below("inside"), root).utf8(), "real");
    EXPECT_EQ(RelativePath::create(below("missing/deeper"), root).utf8(), "missing/deeper");
    EXPECT_EQ(RelativePath::create(root, root).utf8(), "");
    // By its text the path lies below the root, but "out" leads to the folder outside, and that
    // decides.
    EXPECT_THROW(RelativePath::create(below("out/file"), root), E);
    EXPECT_EQ(RelativePath::create(AbsolutePath("/"), AbsolutePath("/")).utf8(), "");
    // The root already ends in a slash, so the general rule of root plus separator does not fit
    // it.
    EXPECT_EQ(RelativePath::create(AbsolutePath("/x"), AbsolutePath("/")).utf8(), "x");
}

// Only the leading parts are looked at: a link in the last place is taken by its name, as a
// scan that read the entry itself saw a file or folder there.
TEST(RelativePathCreate, ForAnEntryResolvesOnlyItsLeadingParts) {
    // Uses the same tree as the test above, so the results of create and createForEntry can be
    // compared row by row.
    const LinkedRoot linked;
    const auto& root = linked.root;
    const auto& scratch = linked.scratch;
    const auto below = [&](const char* rest) { return linked.below(rest); };
    // The rows agree with the results of create except for "inside": as the last element it keeps
    // its name here, where create gives "real".
    const struct {
        const char* path;
        const char* relative;
    } cases[] = {
        {"real/inner/file", "real/inner/file"},
        {"inside/inner/file", "real/inner/file"},
        {"inside", "inside"},
        {"missing/deeper", "missing/deeper"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativePath::createForEntry(below(c.path), root).utf8(), c.relative) << c.path;
    }
    EXPECT_EQ(RelativePath::createForEntry(root, root).utf8(), "");
    // "out" is a leading part in this path and is resolved, which leads outside the root.
    EXPECT_THROW(RelativePath::createForEntry(below("out/file"), root), E);
    EXPECT_THROW(RelativePath::createForEntry(scratch / "outside", root), E);
    // A root reached through a link relates as the full resolution does.
    std::filesystem::create_directory_symlink(root.native(), (scratch / "viaLink").native());
    EXPECT_EQ(RelativePath::createForEntry(below("real/inner"), scratch / "viaLink").utf8(),
              "real/inner");
}

// The folder is the object the method is called on and the candidate its argument; below is the
// expected answer.
struct DescendantCase {
    std::string folder;
    std::string candidate;
    bool below;
};
void PrintTo(const DescendantCase& c, std::ostream* out) {
    *out << "'" << c.folder << "' holds '" << c.candidate << "'";
}
class IsDescendantOrSelf : public ::testing::TestWithParam<DescendantCase> {};
TEST_P(IsDescendantOrSelf, ComparesElements) {
    const auto& c = GetParam();
    // Despite the order of the words in its name, the method asks whether the argument lies in the
    // object: "a" asked about "a/b" is true, "a/b" asked about "a" is false.
    EXPECT_EQ(RelativePath(c.folder).isDescendantOrSelf(RelativePath(c.candidate)), c.below);
}
// "a" does not hold "ab", although the text begins with it, because whole elements are compared.
// The empty path holds every row's candidate, itself included.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsDescendantOrSelf,
    ::testing::Values(DescendantCase{"a", "a/b", true}, DescendantCase{"a/b", "a", false},
                      DescendantCase{"a", "a", true}, DescendantCase{"", "x/y", true},
                      DescendantCase{"", "", true}, DescendantCase{"a", "ab", false},
                      DescendantCase{"a/b", "", false}));

TEST(PathOrder, IsPlainByteOrder) {
    // The slash is byte 0x2F and the digit 0 is 0x30, so the slash sorts first. Bytes below 0x2F
    // sort before it: "a-x" would come between "a" and "a/b", so the content of a folder need not
    // follow it directly in a sorted set.
    EXPECT_LT(RelativePath("a/b"), RelativePath("a0"));
    EXPECT_GT(RelativePath("ab"), RelativePath("a/z"));
    EXPECT_LT(RelativePath("a"), RelativePath("a/b"));
    const std::set<RelativePath> sorted{RelativePath("ab"), RelativePath("a0"), RelativePath("a/b"),
                                        RelativePath("a")};
    std::vector<std::string> texts;
    for (const auto& p : sorted) {
        texts.push_back(p.utf8());
    }
    EXPECT_THAT(texts, ::testing::ElementsAre("a", "a/b", "a0", "ab"));
}

TEST(PathText, KeepsUnicodeFormsApart) {
    // The two texts look the same on screen but differ in their bytes, and Linux treats them as
    // two names. Converting one into the other would lose track of the file on the disk.
    const std::string composed = "caf\xC3\xA9";       // é as one code point
    const std::string decomposed = "cafe\xCC\x81";    // e + combining acute
    EXPECT_EQ(RelativePath(composed).utf8(), composed);
    EXPECT_EQ(RelativePath(decomposed).utf8(), decomposed);
    EXPECT_NE(RelativePath(composed), RelativePath(decomposed));
    EXPECT_EQ(toUtf8(toPlatformPath(decomposed)), decomposed);
}

TEST(PathText, PrintsAsTextWithStringSpecs) {
    EXPECT_EQ(fmt::format("[{}]", AbsolutePath("/a/b")), "[/a/b]");
    // Width, fill and alignment must work as for a string: "ab" in a width of 5 gets three spaces
    // in front.
    EXPECT_EQ(fmt::format("[{:>5}]", RelativePath("ab")), "[   ab]");
    EXPECT_EQ(fmt::format("[{:*<4}]", Filename("x")), "[x***]");
}

TEST(PathConstants, AreBuiltOnceUnderConcurrentFirstUse) {
    // One slot for each thread: every thread writes its own element, so no lock is needed, and the
    // slots are read after all joins.
    std::vector<const std::filesystem::path*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs. The
        // address is stored, as equal texts would not show whether the object was built twice.
        threads.emplace_back([&seen, i] { seen[i] = &RelativePath::dotdot(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto* p : seen) {
        EXPECT_EQ(p, seen.front());
    }
    EXPECT_EQ(RelativePath::dot().native(), ".");
    EXPECT_EQ(seen.front()->native(), "..");
}

// The first string is the input and the second the expected relative path.
class ConvertPathTable : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};
TEST_P(ConvertPathTable, LeavesNoElementBeginningWithADot) {
    EXPECT_EQ(convertPath(GetParam().first).utf8(), GetParam().second);
}
// A leading slash and a dot at the start of an element are each replaced by a three-byte sequence,
// so ".." can no longer climb: "../../etc" stays three ordinary elements. Just the first dot is
// replaced. In "/.x" the dot stays, because the replaced slash now begins the element. Empty
// elements vanish, but a "." is kept in its replaced form instead of being dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertPathTable,
    ::testing::Values(std::pair{"/Users/a/.ssh/x", "\xE2\x81\x84Users/a/\xE2\x80\xA4ssh/x"},
                      std::pair{"..", "\xE2\x80\xA4."}, std::pair{"a/./b", "a/\xE2\x80\xA4/b"},
                      std::pair{"/.x", "\xE2\x81\x84.x"}, std::pair{"", ""},
                      std::pair{"a//b/", "a/b"}, std::pair{"../../etc", "\xE2\x80\xA4./\xE2\x80\xA4./etc"}));

}  // namespace
}  // namespace cxfs
