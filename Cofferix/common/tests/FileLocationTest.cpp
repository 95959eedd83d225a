/*
 * Checks the comparison of file places against a real folder tree, since links and missing items
 * have to be looked up on disk. For each table case the fixture builds a fresh temporary tree,
 * `url` turns the short path into a file URL, and the test calls one of the two functions
 * according to `operation`. The home folder is checked apart, without the tree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files/FileLocation.h"

namespace cofferix {
namespace {

enum class Operation { sameLocation, sameOrDescendant };

struct LocationCase {
    const char* name;
    Operation operation;
    // "@" stands for the fixture's folder, "~" is left for the home folder.
    const char* self;
    // For `sameOrDescendant`, `self` is the container and `other` the item that may lie in it.
    const char* other;
    bool expected;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
    *out << c.name;
}

// Locker/Sub/file.txt, Locker2/file.txt, and link -> Locker.
class FileLocation : public testing::TestWithParam<LocationCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath("Locker/Sub"));
        ASSERT_TRUE(root.mkpath("Locker2"));
        for (const char* file : {"Locker/Sub/file.txt", "Locker2/file.txt"}) {
            // Opening for writing is enough to create the empty file; it closes when `f` leaves
            // the scope.
            QFile f(root.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The first argument is the target, the second the link to create. A failed ASSERT in
        // SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QFile::link(root.filePath("Locker"), root.filePath("link")));
    }

    QUrl url(const char* path) const {
        return QUrl::fromLocalFile(QString::fromUtf8(path).replace("@", m_root.path()));
    }

    QTemporaryDir m_root;
};

TEST_P(FileLocation, ComparesPlacesOnDisk) {
    const LocationCase& c = GetParam();
    const bool result = c.operation == Operation::sameLocation
                            ? isSameLocation(url(c.self), url(c.other))
                            : isSameOrDescendant(url(c.self), url(c.other));
    EXPECT_EQ(result, c.expected);
}

constexpr auto same = Operation::sameLocation;
constexpr auto inside = Operation::sameOrDescendant;

// A path that does not exist is still resolved through the links in its existing part:
// "@/link/new/deeper" equals "@/Locker/new/deeper", although neither is on disk. Containment goes
// by whole path components, as a plain text prefix would put "@/Locker2/file.txt" inside
// "@/Locker". The root already ends in a separator, so a check that appended another would look
// for "//" and miss its items.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileLocation,
    testing::Values(
        LocationCase{"trailingSeparator", same, "@/Locker/", "@/Locker", true},
        LocationCase{"dotsAndDoubleSeparators", same, "@/Locker/./Sub/../Sub//file.txt",
                     "@/Locker/Sub/file.txt", true},
        LocationCase{"linkAndTarget", same, "@/link", "@/Locker", true},
        LocationCase{"throughLink", same, "@/link/Sub/file.txt", "@/Locker/Sub/file.txt", true},
        LocationCase{"siblings", same, "@/Locker", "@/Locker2", false},
        LocationCase{"twoMissingPaths", same, "@/missingA", "@/missingB", false},
        LocationCase{"missingUnderLink", same, "@/link/new/deeper", "@/Locker/new/deeper", true},
        LocationCase{"missingUnderLinkDiffers", same, "@/link/new", "@/Locker/other", false},
        LocationCase{"fileInside", inside, "@/Locker", "@/Locker/Sub/file.txt", true},
        LocationCase{"itself", inside, "@/Locker", "@/Locker/.", true},
        LocationCase{"siblingWithLongerName", inside, "@/Locker", "@/Locker2/file.txt", false},
        LocationCase{"subfolder", inside, "@/Locker", "@/Locker/Sub", true},
        LocationCase{"containerWithTrailingSeparator", inside, "@/Locker/", "@/Locker/Sub", true},
        LocationCase{"itemIsNoContainer", inside, "@/Locker/Sub/file.txt", "@/Locker", false},
        LocationCase{"rootContainsAll", inside, "/", "@/Locker/Sub", true},
        LocationCase{"containerThroughLink", inside, "@/link", "@/Locker/Sub/file.txt", true},
        LocationCase{"missingItemUnderLink", inside, "@/Locker", "@/link/Sub/new.txt", true},
        LocationCase{"missingPaths", inside, "@/missingA", "@/missingB/x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileLocationHome, ATildeIsTheHomeFolder) {
    const QUrl home = QUrl::fromLocalFile(QDir::homePath() + "/Documents");
    EXPECT_TRUE(isSameLocation(QUrl::fromLocalFile("~/Documents"), home));
    EXPECT_TRUE(isSameOrDescendant(QUrl::fromLocalFile("~"), home));
    // The tilde must be the whole first component to mean home; "~x" is not expanded to it.
    EXPECT_FALSE(isSameLocation(QUrl::fromLocalFile("~x/Documents"), home));
}

}  // namespace
}  // namespace cofferix
