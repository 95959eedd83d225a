/*
 * Checks how log files and folders are named: which names count as log files, what name a new file
 * gets, where the default folder lies and how a bundle gets its name. Most checks are tables of
 * rows fed to one parameterized test, with the clock replaced where a time appears in the result.
 * The last test reads the values of the main bundle that the other expectations rest on.
 */
#include <gtest/gtest.h>

#include "LogTestSupport.h"
#include "VexoLogger/VexoLogFileManager.h"

namespace vexo {
namespace {

struct NameCase {
    // Becomes the test's suffix, so it must be unique in its table and hold just letters, digits
    // and underscores, as GoogleTest requires.
    std::string name;
    std::string fileName;
    bool isLogFile;
};

class IsLogFileTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IsLogFileTest, Name) {
    const VexoLogFileManager manager(Bundle::main(), "", "/logs");
    EXPECT_EQ(manager.isLogFile(GetParam().fileName), GetParam().isLogFile);
}

// One valid name, then rows that each break it in one place: a number before the extension,
// another bundle's prefix, another extension, two millisecond digits for three, and a letter among
// the digits.
INSTANTIATE_TEST_SUITE_P(
    Table, IsLogFileTest,
    ::testing::Values(NameCase{"Valid", "Cofferix 2025-01-31 09-15-02-123.log", true},
                      NameCase{"Numbered", "Cofferix 2025-01-31 09-15-02-123 1.log", false},
                      NameCase{"OtherPrefix", "Kit 2025-01-31 09-15-02-123.log", false},
                      NameCase{"Text", "Cofferix 2025-01-31 09-15-02-123.txt", false},
                      NameCase{"Shorter", "Cofferix 2025-01-31 09-15-02-12.log", false},
                      NameCase{"LettersForDigits", "Cofferix 2025-01-31 09-15-02-1x3.log", false}),
    [](const auto& info) { return info.param.name; });

// Takes a name through the full circle: the clock's time goes into the name with its milliseconds,
// and creationTime() must read the same instant back. This works because the manual clock's time,
// ending in .125, has nothing finer than a millisecond to lose.
TEST(FileManagerTest, ANewNameCarriesTheClocksTimeAndPassesItsOwnTest) {
    const vexotest::ManualClock clock;
    const VexoLogFileManager manager(Bundle::main(), "", "/logs", clock.function());
    const std::string name = manager.newLogFileName();
    EXPECT_EQ(name, "Cofferix 2025-01-31 09-15-02-125.log");
    EXPECT_TRUE(manager.isLogFile(name));
    EXPECT_EQ(manager.creationTime(name), clock.now());
}

// With neither an identifier nor an info dictionary there is nothing to take a name from, so the
// prefix falls back to "Unknown".
TEST(FileManagerTest, ABundleWithoutANameIsUnknown) {
    const VexoLogFileManager manager(std::make_shared<const Bundle>(std::nullopt, std::nullopt), "",
                                     "/logs", vexotest::ManualClock().function());
    EXPECT_EQ(manager.newLogFileName(), "Unknown 2025-01-31 09-15-02-125.log");
}

struct FolderCase {
    std::string name;
    std::string caches;
    std::shared_ptr<const Bundle> bundle;
    std::string expected;
};

// Compares the folder computed from a caches path and a bundle; the paths are examples and need
// not exist.
class DefaultLogsDirectoryTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultLogsDirectoryTest, Folder) {
    EXPECT_EQ(defaultLogsDirectory(*GetParam().bundle, GetParam().caches), GetParam().expected);
}

// The main identifier is appended to the caches path unless the path already ends in it, as the
// second row shows. Another bundle shares the main bundle's folder and gets a subfolder with its
// own name: com.cofferix.Kit gives Logs/Kit.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultLogsDirectoryTest,
    ::testing::Values(FolderCase{"Main", "/home/u/.cache", Bundle::main(),
                                 "/home/u/.cache/com.cofferix.Cofferix/Logs"},
                      FolderCase{"IdentifierAlreadyThere", "/home/u/.cache/com.cofferix.Cofferix",
                                 Bundle::main(), "/home/u/.cache/com.cofferix.Cofferix/Logs"},
                      FolderCase{"OtherBundle", "/home/u/.cache",
                                 std::make_shared<const Bundle>("com.cofferix.Kit", std::nullopt),
                                 "/home/u/.cache/com.cofferix.Cofferix/Logs/Kit"}),
    [](const auto& info) { return info.param.name; });

struct BundleNameCase {
    std::string name;
    // Empty optionals mean the bundle lacks that part, which differs from having an empty one.
    std::optional<std::string> identifier;
    std::optional<Bundle::InfoDictionary> info;
    std::optional<std::string> expected;
};

class BundleNameTest : public ::testing::TestWithParam<BundleNameCase> {};

TEST_P(BundleNameTest, Name) {
    EXPECT_EQ(bundleName(Bundle(GetParam().identifier, GetParam().info)), GetParam().expected);
}

// CFBundleName wins over the identifier. Without it the last non-empty part between dots is used:
// "com.a.." splits into com, a and two empty parts, giving "a", while ".." has no usable part and
// gives no name.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleNameTest,
    ::testing::Values(BundleNameCase{"FromInfo", "com.a.b",
                                     Bundle::InfoDictionary{{"CFBundleName", "Named"}}, "Named"},
                      BundleNameCase{"LastPart", "com.a.b", std::nullopt, "b"},
                      BundleNameCase{"EmptyPartsSkipped", "com.a..", std::nullopt, "a"},
                      BundleNameCase{"OnlyDots", "..", std::nullopt, std::nullopt},
                      BundleNameCase{"Nothing", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The prefix "Cofferix" and the folder com.cofferix.Cofferix expected above come from these two
// values, so a change here breaks those tests too.
TEST(BundleTest, TheMainBundleIsTheCompiledRecord) {
    const auto& main = *Bundle::main();
    EXPECT_EQ(main.identifier(), "com.cofferix.Cofferix");
    EXPECT_EQ(bundleName(main), "Cofferix");
    // Presence is enough for the version values, so a new version number does not fail the test.
    EXPECT_TRUE(main.shortVersionString().has_value());
    EXPECT_TRUE(main.infoValue("CFBundleVersion").has_value());
}

}  // namespace
}  // namespace vexo
