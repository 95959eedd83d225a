// The locker type of a folder, the search for lockers and applications among files to add, and
// the free numbered name of a new locker folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <string>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "lockers/records/LockerFolderRules.h"
#include "lockers/records/LockerType.h"
#include "lockers/testing/LockerFolders.h"

namespace {

using cofferix::LockerType;

// Hands the path back so that a case can create a folder and name it in one expression. mkpath
// makes missing parents too and accepts a folder that is already there.
QString makePath(const QString& path) {
    QDir().mkpath(path);
    return path;
}

// The target is not checked and need not exist, so this also makes dangling links. A link name
// already taken makes symlink fail, which is reported here; the ASSERT leaves only this helper,
// and the calling test runs on.
void makeLink(const QString& target, const QString& link) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
}

// The folder comes from a function because its path depends on the cloud folder and the scratch
// root, which are known only once the test body runs.
struct TypeCase {
    const char* name;
    // The folder to judge, made by the function.
    std::function<QString(const QString& cloud, const QString& elsewhere)> folder;
    LockerType type;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const TypeCase& row, std::ostream* out) {
    *out << row.name;
}

class LockerTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(LockerTypeTest, CloudOnlyAtOrBelowTheCloudFolderByWholeComponents) {
    lockerstest::LockerFolders elsewhere;
    const QString cloud = makePath(cofferix::cloudLockersDirectory());
    const QString folder = GetParam().folder(cloud, elsewhere.root());
    EXPECT_EQ(cofferix::lockerType(QUrl::fromLocalFile(folder)), GetParam().type)
        << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LockerTypeTest,
    testing::Values(TypeCase{"BelowTheCloudFolder",
                             [](const QString& cloud, const QString&) {
                                 // Three components below the cloud folder, so a check of the
                                 // direct parent alone would not be enough.
                                 return makePath(cloud + "/42/0a1b/Work.locker");
                             },
                             LockerType::cloud},
                    TypeCase{"TheCloudFolderItself",
                             [](const QString& cloud, const QString&) { return cloud; },
                             LockerType::cloud},
                    TypeCase{"DirectlyInTheBaseFolder",
                             [](const QString&, const QString&) {
                                 return makePath(cofferix::lockersBaseDirectory() + "/Home.locker");
                             },
                             LockerType::local},
                    TypeCase{"ASiblingThatStartsLikeTheCloudFolder",
                             [](const QString&, const QString&) {
                                 // The text begins with the same letters as a cloud path, but the
                                 // component differs, so a plain prefix comparison would give the
                                 // wrong type.
                                 return makePath(cofferix::lockersBaseDirectory() +
                                                 "/.cloudy/x.locker");
                             },
                             LockerType::local},
                    TypeCase{"ThroughALinkIntoTheCloudFolder",
                             [](const QString& cloud, const QString& elsewhere) {
                                 // The path returned is `elsewhere`/shortcut/0a1b/Linked.locker,
                                 // which does not mention the cloud folder. Only after resolving
                                 // shortcut to `cloud`/42 does it lie below it, so the type has to
                                 // be judged on the resolved path.
                                 makePath(cloud + "/42/0a1b/Linked.locker");
                                 makeLink(cloud + "/42", elsewhere + "/shortcut");
                                 return elsewhere + "/shortcut/0a1b/Linked.locker";
                             },
                             LockerType::cloud},
                    TypeCase{"TheCloudPathRepeatedUnderAnotherRoot",
                             [](const QString& cloud, const QString& elsewhere) {
                                 // `cloud` is absolute, so appending it to `elsewhere` repeats the
                                 // whole cloud path in the middle of another one. The match must
                                 // start at the root; searching for the cloud path anywhere in the
                                 // text would answer cloud.
                                 return makePath(elsewhere + cloud + "/42/0a1b/Copy.locker");
                             },
                             LockerType::local}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockerFolderRules, TheTypesConvertFromTheirValues) {
    EXPECT_EQ(cofferix::lockerTypeFromRaw(0), LockerType::cloud);
    EXPECT_EQ(cofferix::lockerTypeFromRaw(1), LockerType::local);
    // A value outside the enumeration gives an empty result instead of a made-up type.
    EXPECT_FALSE(cofferix::lockerTypeFromRaw(2));
    EXPECT_EQ(cofferix::lockersBaseDirectory(), QDir::homePath() + "/Cofferix");
}

TEST(LockerFolderRules, ContainsFileFindsALockerThreeLevelsDownByItsExactExtension) {
    lockerstest::LockerFolders folders;
    const QUrl top = folders.makeFolder("drop");
    folders.makeFolder("drop/a/b/Deep.locker");
    folders.makeFolder("plain/a/b");
    // The upper-case extension sets a trap for the search below: asking for "locker" must not
    // match "LOCKER", even on a file system that keeps both spellings apart.
    lockerstest::LockerFolders::writeFile(folders.root() + "/plain/a/b/Shout.LOCKER", "x");
    const QUrl plain = QUrl::fromLocalFile(folders.root() + "/plain");

    // `plain` has no match and comes first, so the search has to go on to the second URL. There it
    // goes down through a and b to Deep.locker.
    EXPECT_TRUE(cofferix::containsFile("locker", {plain, top}));
    EXPECT_FALSE(cofferix::containsFile("locker", {plain}));
    EXPECT_FALSE(cofferix::containsFile("app", {plain, top}));
    // The URL itself counts, file or folder.
    EXPECT_TRUE(cofferix::containsFile(
        "LOCKER", {QUrl::fromLocalFile(folders.root() + "/plain/a/b/Shout.LOCKER")}));
}

TEST(LockerFolderRules, ContainsFileNeverFollowsLinksSoALoopEnds) {
    lockerstest::LockerFolders folders;
    folders.makeFolder("loop/inner");
    // The link points back to its own grandparent, so a search that followed it would go
    // loop/inner/again/inner/again without end.
    makeLink(folders.root() + "/loop", folders.root() + "/loop/inner/again");
    // Nothing is created at the target, so the link's name is all there is to judge.
    makeLink(folders.root() + "/elsewhere", folders.root() + "/loop/Named.app");
    const QUrl loop = QUrl::fromLocalFile(folders.root() + "/loop");

    EXPECT_FALSE(cofferix::containsFile("locker", {loop}));
    // A link is judged by its own name.
    EXPECT_TRUE(cofferix::containsFile("app", {loop}));
}

TEST(LockerFolderRules, AnUnreadableFolderIsLoggedOnceAndSkipped) {
    // Permission bits do not stop root from listing a folder, so the check below would prove
    // nothing. The child has another effective user id, skips this branch and runs the real case,
    // so the restart does not repeat itself.
    if (::geteuid() == 0) {
        // Root lists every folder: the case runs again in this program as an ordinary user.
        QProcess child;
        child.start("setpriv",
                    {"--reuid=65534", "--regid=65534", "--clear-groups",
                     QCoreApplication::applicationFilePath(),
                     "--gtest_filter=LockerFolderRules.AnUnreadableFolderIsLoggedOnceAndSkipped"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        // Without this marker the child never began the test, for instance because the other user
        // may not execute the program. That says nothing about the search, so the case is skipped,
        // not failed.
        if (!output.contains("[ RUN      ]")) {
            GTEST_SKIP() << "an ordinary user cannot start this program here";
        }
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is also 0 when the filter matches nothing or the test is skipped, so the
        // summary must show one test that really passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    lockerstest::LockerFolders folders;
    const QUrl closed = folders.makeFolder("closed");
    folders.makeFolder("closed/Hidden.locker");
    const QUrl open = folders.makeFolder("open/Inner.app");
    // An empty set takes away every permission bit, so even the owner can no longer list the
    // folder.
    QFile::setPermissions(closed.toLocalFile(), QFileDevice::Permissions());
    apitest::LogCapture log;
    EXPECT_FALSE(cofferix::containsFile("locker", {closed, open}, log.logger()));
    // The closed folder comes first again: failing to read it must not end the search before
    // open/Inner.app is reached.
    EXPECT_TRUE(cofferix::containsFile(
        "app", {closed, QUrl::fromLocalFile(folders.root() + "/open")}, log.logger()));
    // The bits are given back because an ordinary user could not empty and remove the folder
    // without them.
    QFile::setPermissions(closed.toLocalFile(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Two searches each met the closed folder once, which makes two log lines.
    EXPECT_EQ(log.count("Failed to get directory content"), 2u);
}

TEST(LockerFolderRules, NextFreeFileUrlNumbersPastWhatExists) {
    lockerstest::LockerFolders folders;
    const QString path = folders.root() + "/Work.locker";
    // Nothing is in the way yet, so the name stays without a number.
    EXPECT_EQ(cofferix::nextFreeFileURL(path), QUrl::fromLocalFile(path));

    folders.makeFolder("Work.locker");
    lockerstest::LockerFolders::writeFile(folders.root() + "/Work 1.locker", "a file counts too");
    // The folder takes the plain name and the file takes number 1, so 2 is the first free one.
    EXPECT_EQ(cofferix::nextFreeFileURL(path),
              QUrl::fromLocalFile(folders.root() + "/Work 2.locker"));

    // A dangling link is something in the way as well.
    makeLink(folders.root() + "/gone", folders.root() + "/Work 2.locker");
    // A check that followed the link would find no target and call number 2 free. The entry itself
    // occupies the name, so the answer moves on to 3.
    EXPECT_EQ(cofferix::nextFreeFileURL(path),
              QUrl::fromLocalFile(folders.root() + "/Work 3.locker"));
}

}  // namespace
