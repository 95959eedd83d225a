/*
 * Copies files and folders from a plain folder into a mounted locker with FilesCopier and reads
 * them back through the mount. The fixture's copy() builds a copier whose progress callback
 * appends to a shared list, from which tests check the sizes of the chunks and decide when to
 * cancel. The copy runs in the calling thread's flow: when it returns the files can be compared,
 * and its failures arrive as exceptions. A last test checks which paths count as lying in a
 * mounted locker.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>
#include <random>

#include "browser/files/FileUtilities.h"
#include "browser/files/FilesCopier.h"
#include "browser/testing/MountedLockers.h"
#include "common/CommonError.h"

namespace cofferix {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

// The output of mt19937 for a given seed is fixed by the C++ standard, so every run copies the
// same bytes. The cast keeps the low 8 bits of each number.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Comparing digests keeps a failure message at 32 bytes where the contents would print megabytes.
QByteArray sha256(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256);
}

class FilesCopierTest : public browsertest::MountedLockers {
protected:
    void SetUp() override {
        MountedLockers::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Must come before a test asks for mountPoint(0).
        mountLockers(1);
        source = plainFolder("sources");
    }

    // Copies `from` to `to`, keeping every report.
    void copy(const fs::path& from, const fs::path& to, std::function<bool()> cancel = {}) {
        FilesCopier copier(
            fileUrl(from), fileUrl(to), [this](double bytes) { reports.push_back(bytes); },
            std::move(cancel));
        copier.copy();
    }
    // Byte counts of this size are whole numbers that a double holds exactly, so the sum can be
    // compared with EXPECT_EQ.
    double reported() const {
        double sum = 0;
        for (double report : reports) {
            sum += report;
        }
        return sum;
    }

    fs::path source;
    // Grows over every copy() made within one test.
    std::vector<double> reports;
};

TEST_F(FilesCopierTest, LargeFileArrivesWholeAndEncryptedWithReportsSummingToItsSize) {
    // A marker at the start of every MiB, so that plain text would show in any cipher file.
    std::string bytes = randomBytes(10 * kMiB, 1);
    const std::string marker = "cofferix-plain-marker-4f1d";
    // Runs at 0, 1, up to 9 MiB and stops at 10 MiB, so ten markers are written. Each replaces as
    // many bytes as it has, which keeps the size at 10 MiB.
    for (std::size_t at = 0; at + marker.size() < bytes.size(); at += kMiB) {
        bytes.replace(at, marker.size(), marker);
    }
    writeFile(source / "big.bin", bytes);

    copy(source / "big.bin", mountPoint(0) / "big.bin");

    EXPECT_EQ(reported(), static_cast<double>(bytes.size()));
    // 10 MiB in chunks of 1 MiB make ten reports. The sum alone would not show whether a report is
    // a delta.
    ASSERT_EQ(reports.size(), 10u);
    for (double report : reports) {
        EXPECT_EQ(report, static_cast<double>(kMiB));  // the first its bytes so far, then deltas
    }
    EXPECT_EQ(sha256(readFile(mountPoint(0) / "big.bin")), sha256(bytes));
    QProcess grep;
    // Searches the folder that holds the encrypted files, not the mount point, where the marker is
    // meant to be readable. -F takes the marker literally.
    grep.start("grep", {"-rqF", QString::fromStdString(marker),
                        QString::fromStdString(lockerFolder(0).string())});
    ASSERT_TRUE(grep.waitForFinished(-1));
    // grep exits with 1 for no match, 0 for a match and 2 for an error, so asking for exactly 1
    // also catches a search that failed.
    EXPECT_EQ(grep.exitCode(), 1) << "the marker is readable in the locker's folder";
}

TEST_F(FilesCopierTest, FolderCopiesFilesAndLinksAndSkipsAFifo) {
    fs::create_directory(source / "tree");
    writeFile(source / "tree" / "one", randomBytes(kMiB + 10, 2));
    writeFile(source / "tree" / "two", randomBytes(20, 3));
    fs::create_symlink("one", source / "tree" / "link");
    // A link to itself cannot be opened, so the copy succeeds only if links are recreated and not
    // followed.
    fs::create_symlink("loop", source / "tree" / "loop");
    // Opening a pipe for reading blocks while it has no writer, so trying to copy it could hang.
    ASSERT_EQ(::mkfifo((source / "tree" / "pipe").c_str(), 0600), 0);

    copy(source / "tree", mountPoint(0) / "tree");

    // Only the two files report bytes: 1 MiB + 10 and 20. The links and the pipe add nothing.
    EXPECT_EQ(reported(), static_cast<double>(kMiB + 30));
    const fs::path copied = mountPoint(0) / "tree";
    EXPECT_EQ(readFile(copied / "one"), readFile(source / "tree" / "one"));
    EXPECT_EQ(readFile(copied / "two"), readFile(source / "tree" / "two"));
    ASSERT_TRUE(fs::is_symlink(copied / "link"));
    EXPECT_EQ(fs::read_symlink(copied / "link"), fs::path("one"));
    EXPECT_EQ(fs::read_symlink(copied / "loop"), fs::path("loop"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copied / "pipe")));
}

TEST_F(FilesCopierTest, CancelDuringTheSecondChunkLeavesThePartialFile) {
    writeFile(source / "big.bin", randomBytes(4 * kMiB, 4));
    try {
        // Cancel turns true with the second report, so two of the four chunks are written and the
        // target stays behind at 2 MiB.
        copy(source / "big.bin", mountPoint(0) / "big.bin", [this] { return reports.size() >= 2; });
        ADD_FAILURE() << "no cancel";
    } catch (const CommonError& error) {
        EXPECT_EQ(error.kind(), CommonError::Case::copyCanceled);
    }
    EXPECT_EQ(fs::file_size(mountPoint(0) / "big.bin"), 2 * kMiB);
}

TEST_F(FilesCopierTest, CancelAfterTheLastByteStillCancels) {
    writeFile(source / "small", "abc");
    bool done = false;
    // The report for the three bytes sets the flag that cancel returns. The copier therefore has
    // to ask once more after the last chunk, and it throws although the target is complete.
    FilesCopier copier(fileUrl(source / "small"), fileUrl(mountPoint(0) / "small"),
                       [&](double) { done = true; }, [&] { return done; });
    EXPECT_THROW(copier.copy(), CommonError);
    EXPECT_EQ(readFile(mountPoint(0) / "small"), "abc");
}

TEST_F(FilesCopierTest, IconWithAResourceForkIsLeftOut) {
    fs::create_directory(source / "with");
    fs::create_directory(source / "without");
    writeFile(source / "with" / "Icon\r", "icon");
    writeFile(source / "without" / "Icon\r", "icon");
    writeFile(source / "with" / "kept", "k");
    // Marks the icon in "with" only; its twin in "without" has the same name and content, so the
    // attribute alone decides. The test needs a file system that takes user attributes.
    ASSERT_EQ(::setxattr((source / "with" / "Icon\r").c_str(), "user.com.apple.ResourceFork", "r", 1, 0), 0);

    copy(source / "with", mountPoint(0) / "with");
    copy(source / "without", mountPoint(0) / "without");

    EXPECT_FALSE(fs::exists(mountPoint(0) / "with" / "Icon\r"));
    // Leaving out the icon must not stop the rest of the folder.
    EXPECT_EQ(readFile(mountPoint(0) / "with" / "kept"), "k");
    EXPECT_EQ(readFile(mountPoint(0) / "without" / "Icon\r"), "icon");
    char value[8];
    EXPECT_LT(::getxattr((mountPoint(0) / "without" / "Icon\r").c_str(), "user.com.apple.ResourceFork",
                         value, sizeof value),
              0);
}

TEST_F(FilesCopierTest, TargetThatAppearedMeanwhileIsNotWritten) {
    writeFile(source / "new", "new bytes");
    writeFile(mountPoint(0) / "new", "theirs");
    try {
        copy(source / "new", mountPoint(0) / "new");
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& error) {
        // The code tells this apart from other file system errors, which have the same exception
        // type.
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_EQ(readFile(mountPoint(0) / "new"), "theirs");
}

// Has no set-up of its own, so the test mounts its locker and checks for a skip or failure itself.
class MountedLockerPathTest : public browsertest::MountedLockers {};

TEST_F(MountedLockerPathTest, OnlyPathsAtOrBelowAMountPointAreInALocker) {
    mountLockers(1);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    // Looks like a locker by its name but is not mounted, so paths below it must not count.
    fs::create_directories(fs::path(scratch) / "other" / "x.locker");
    // The files named here are not created: the answer comes from the path. The folder with the
    // encrypted files and the parent of the mount point are outside, and the last case shows that
    // a longer name starting like the mount point does not match either.
    const std::vector<std::pair<fs::path, bool>> cases = {
        {mountPoint(0) / "a.txt", true},
        {mountPoint(0) / "deep" / "b", true},
        {mountPoint(0), true},
        {lockerFolder(0) / "a.txt", false},
        {fs::path(scratch) / "other" / "x.locker" / "a.txt", false},
        {mountPoint(0).parent_path(), false},
        {fs::path(mountPoint(0).string() + "x") / "a.txt", false},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(isInMountedLocker(fileUrl(path)), expected) << path;
    }
}

}  // namespace
}  // namespace cofferix
