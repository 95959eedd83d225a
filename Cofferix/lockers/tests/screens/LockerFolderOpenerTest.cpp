#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "api/testing/RecordingDoubles.h"
#include "desktop/testing/FileManagerDesktop.h"
#include "lockers/screens/LockerFolderOpener.h"
#include "shell/housekeeping/LockerMountRoots.h"
#include "uikit/strings/Localization.h"

namespace {

using namespace cofferix;
using desktoptest::FileManagerDesktop;

class FixedMountRoots final : public LockerMountRoots {
public:
    explicit FixedMountRoots(std::vector<std::string> roots) : m_roots(std::move(roots)) {}
    std::vector<std::string> lockerMountRoots() const override { return m_roots; }

private:
    std::vector<std::string> m_roots;
};

// A mount root with a non-ASCII name holding one mount point, and a locker folder beside it,
// on a desktop of the test's own.
class LockerFolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_desktop.isReady());
        ASSERT_TRUE(m_home.isValid());
        // QTemporaryDir's path is ASCII, so the expected URIs can be written out.
        ASSERT_EQ(m_home.path().toUtf8(), m_home.path().toLatin1());
        ASSERT_TRUE(QDir().mkpath(mountPoint()));
        ASSERT_TRUE(QDir().mkpath(m_home.filePath(QStringLiteral("Notes.locker/encrypted/AB"))));
        QFile file(mountPoint() + QStringLiteral("/Brief über.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<LockerFolderOpener> opener(
        std::chrono::milliseconds timeout = LockerFolderOpener::kAnswerTimeout) {
        return std::make_unique<LockerFolderOpener>(
            m_desktop.bus(),
            std::make_shared<FixedMountRoots>(std::vector<std::string>{root().toStdString()}),
            [this](const QString& message) { m_failures << message; }, m_log.logger(), nullptr,
            timeout);
    }
    QString root() const { return m_home.filePath(QStringLiteral("Volumés")); }
    QString mountPoint() const { return root() + QStringLiteral("/.0.4c3b.locker"); }
    // The URIs as the file manager must receive them: UTF-8, percent-encoded.
    QString rootURI() const { return QStringLiteral("file://") + m_home.path() + "/Volum%C3%A9s"; }
    QString mountPointURI() const { return rootURI() + "/.0.4c3b.locker"; }

    FileManagerDesktop m_desktop;
    QTemporaryDir m_home;
    apitest::LogCapture m_log;
    QStringList m_failures;
};

TEST_F(LockerFolderOpenerTest, ShowFoldersReachesTheFileManagerWithTheMountPointsURI) {
    ASSERT_TRUE(m_desktop.startFileManager());
    auto subject = opener();
    EXPECT_TRUE(subject->showFolder(mountPoint() + QStringLiteral("/")));
    EXPECT_EQ(m_desktop.nextFileManagerCall(), ("ShowFolders " + mountPointURI()).toUtf8());
    EXPECT_TRUE(subject->revealFile(mountPoint() + QStringLiteral("/Brief über.txt")));
    EXPECT_EQ(m_desktop.nextFileManagerCall(),
              ("ShowItems " + mountPointURI() + "/Brief%20%C3%BCber.txt").toUtf8());
    EXPECT_TRUE(m_desktop.xdgOpenRuns().isEmpty());
    EXPECT_TRUE(m_failures.isEmpty());
}

// The way to the file manager itself is the desktop layer's, tested there: this one only checks
// that a revealed file's folder is what opens without one.
TEST_F(LockerFolderOpenerTest, WithoutAFileManagerXdgOpenGetsTheFoldersURI) {
    auto subject = opener();
    EXPECT_TRUE(subject->revealFile(mountPoint() + QStringLiteral("/Brief über.txt")));
    ASSERT_TRUE(m_desktop.waitForXdgOpenRuns(1));
    EXPECT_EQ(m_desktop.xdgOpenRuns(), QStringList({mountPointURI()}));
    EXPECT_TRUE(m_failures.isEmpty());
}

TEST_F(LockerFolderOpenerTest, TheMountRootAndTheCipherFolderAreNeverShown) {
    ASSERT_TRUE(m_desktop.startFileManager());
    const QString cipher = m_home.filePath(QStringLiteral("Notes.locker/encrypted"));
    ASSERT_TRUE(QFile::link(cipher, m_home.filePath(QStringLiteral("shortcut"))));
    auto subject = opener();
    struct Case {
        bool reveal;
        QString path;
    };
    const Case refused[] = {
        {false, root()},
        {false, root() + QStringLiteral("/")},
        {false, root() + QStringLiteral("/.0.4c3b.locker/..")},
        {false, cipher},
        {false, cipher + QStringLiteral("/AB")},
        {false, m_home.filePath(QStringLiteral("shortcut"))},
        {false, QString()},
        {true, cipher + QStringLiteral("/AB")},
        {true, m_home.filePath(QStringLiteral("shortcut/AB"))},
        // Its folder is the mount root.
        {true, mountPoint()},
        {true, root()},
    };
    for (const Case& c : refused) {
        const bool asked = c.reveal ? subject->revealFile(c.path) : subject->showFolder(c.path);
        EXPECT_FALSE(asked) << c.reveal << " " << c.path.toStdString();
    }
    // The first call the file manager hears is the allowed one after them.
    EXPECT_TRUE(subject->showFolder(m_home.filePath(QStringLiteral("Notes.locker"))));
    EXPECT_EQ(m_desktop.nextFileManagerCall(),
              ("ShowFolders file://" + m_home.path() + "/Notes.locker").toUtf8());
    EXPECT_TRUE(m_desktop.xdgOpenRuns().isEmpty());
    EXPECT_EQ(m_log.count("Refused"), std::size(refused));
}

// The file manager's window then shows the locker's name, not the hidden mount point's.
TEST_F(LockerFolderOpenerTest, AMountPointIsShownThroughALinkNamedAfterItsLocker) {
    ASSERT_TRUE(m_desktop.startFileManager());
    const QString other = root() + QStringLiteral("/.1.77aa.locker");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::link(QStringLiteral(".9.gone.locker"), root() + QStringLiteral("/Old")));
    QFile file(root() + QStringLiteral("/Kept"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto subject = opener();
    struct Case {
        QString point;
        QString name;
        std::string shown;  // under the root's URI
    };
    const Case cases[] = {
        {mountPoint(), QStringLiteral("Notes"), "/Notes"},
        // Again: the same link.
        {mountPoint(), QStringLiteral("Notes"), "/Notes"},
        // Another locker's link keeps its name.
        {other, QStringLiteral("Notes"), "/Notes%20(2)"},
        // A link that points nowhere is taken over; what is no link is left alone.
        {other, QStringLiteral("Old"), "/Old"},
        {mountPoint(), QStringLiteral("Kept"), "/Kept%20(2)"},
        // Names that would leave the root or hide the link.
        {mountPoint(), QStringLiteral("../a/b"), "/-a-b"},
        {mountPoint(), QStringLiteral(".hidden"), "/hidden"},
        {mountPoint(), QStringLiteral(" .. "), "/.0.4c3b.locker"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(subject->showFolder(c.point, c.name));
        EXPECT_EQ(m_desktop.nextFileManagerCall(),
                  ("ShowFolders " + rootURI()).toUtf8() + c.shown.c_str())
            << c.name.toStdString();
    }
    EXPECT_EQ(QFileInfo(root() + QStringLiteral("/Notes")).canonicalFilePath(),
              QFileInfo(mountPoint()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(root() + QStringLiteral("/Old")).canonicalFilePath(),
              QFileInfo(other).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/Kept")).isFile());
}

TEST_F(LockerFolderOpenerTest, AnXdgOpenThatCannotStartIsLoggedAndShown) {
    ASSERT_TRUE(uikit::StringTable::main().addFromFile(QStringLiteral(COFFERIX_APP_STRINGS)));
    m_desktop.removeXdgOpen();
    auto subject = opener();
    EXPECT_TRUE(subject->showFolder(mountPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_failures.isEmpty(); }));
    EXPECT_EQ(m_failures,
              QStringList{"Cofferix could not start a file manager to show " + mountPoint() + "."});
    EXPECT_EQ(m_log.count("Could not start xdg-open for " + mountPointURI().toStdString()), 1u);
}

}  // namespace
