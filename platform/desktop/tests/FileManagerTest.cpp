/*
 * Checks what reaches the outside when a FileManager is asked to show something: calls on a
 * private bus, runs of a recording xdg-open, and the two hooks. The fixture gathers the hooks'
 * reports in m_notes and m_failed, and each test compares them with what the desktop recorded.
 * Answers come through the event loop, so the tests wait in helpers that keep it running.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "desktop/FileManager.h"
#include "desktop/testing/FileManagerDesktop.h"

namespace {

using desktop::FileManager;
using desktoptest::FileManagerDesktop;

// A folder with a non-ASCII name and a file in it, on a desktop of the test's own.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_desktop.isReady());
        ASSERT_TRUE(m_home.isValid());
        // QTemporaryDir's path is ASCII, so the expected URIs can be written out.
        ASSERT_EQ(m_home.path().toUtf8(), m_home.path().toLatin1());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    // The hooks write into the fixture through this, so the returned object must not outlive the
    // test.
    std::unique_ptr<FileManager> files(
        QDBusConnection bus, std::chrono::milliseconds timeout = FileManager::kAnswerTimeout) {
        FileManager::Hooks hooks;
        hooks.note = [this](const QString& why) { m_notes << why; };
        hooks.openFailed = [this](const QString& folder) { m_failed << folder; };
        return std::make_unique<FileManager>(std::move(bus), hooks, nullptr, timeout);
    }
    QString folder() const { return m_home.filePath(QStringLiteral("Brief über")); }
    // Written out by hand rather than taken from fileURI(), so the encoding is really tested: the
    // space becomes %20 and ü its two UTF-8 bytes, %C3%BC.
    QString folderURI() const { return "file://" + m_home.path() + "/Brief%20%C3%BCber"; }

    FileManagerDesktop m_desktop;
    QTemporaryDir m_home;
    QStringList m_notes;
    QStringList m_failed;
};

TEST_F(FileManagerTest, FoldersAndItemsReachTheFileManagerAsEncodedURIs) {
    ASSERT_TRUE(m_desktop.startFileManager());
    auto subject = files(m_desktop.bus());
    subject->showFolder(folder());
    EXPECT_EQ(m_desktop.nextFileManagerCall(), ("ShowFolders " + folderURI()).toUtf8());
    // A bare # would start a URI fragment and cut the name short, so it must arrive as %23, while
    // + may stay as it is.
    subject->showItem(folder() + QStringLiteral("/ä+b#.txt"));
    EXPECT_EQ(m_desktop.nextFileManagerCall(),
              ("ShowItems " + folderURI() + "/%C3%A4+b%23.txt").toUtf8());
    EXPECT_TRUE(m_desktop.xdgOpenRuns().isEmpty());
    EXPECT_TRUE(m_notes.isEmpty());
}

// Every way the file manager can be missing ends with the folder opened by xdg-open.
TEST_F(FileManagerTest, WithoutAnAnsweringFileManagerXdgOpenGetsTheFolder) {
    struct Case {
        const char* name;
        bool onBus;
        FileManagerDesktop::Answer answer;
        bool started;
    };
    const Case cases[] = {
        {"no session bus", false, FileManagerDesktop::Answer::normally, false},
        {"nobody owns the name", true, FileManagerDesktop::Answer::normally, false},
        {"an error", true, FileManagerDesktop::Answer::withError, true},
        {"no answer", true, FileManagerDesktop::Answer::never, true},
    };
    for (const Case& c : cases) {
        // Each case has its own bus and run record. Its bin folder goes in front of the one
        // m_desktop put on PATH, so its own xdg-open is found first.
        FileManagerDesktop desktop;
        ASSERT_TRUE(desktop.isReady());
        if (c.started) {
            ASSERT_TRUE(desktop.startFileManager(c.answer)) << c.name;
        }
        m_notes.clear();
        // No connection was opened under the name none, so isConnected() is false and no call is
        // sent. The short timeout keeps the case without an answer from taking the default two
        // seconds.
        auto subject = files(c.onBus ? desktop.bus() : QDBusConnection(QStringLiteral("none")),
                             std::chrono::milliseconds(300));
        subject->showItem(folder() + QStringLiteral("/a.txt"));
        ASSERT_TRUE(desktop.waitForXdgOpenRuns(1)) << c.name;
        EXPECT_EQ(desktop.xdgOpenRuns(), QStringList{folderURI()}) << c.name;
        EXPECT_EQ(m_notes.size(), 1) << c.name;
        EXPECT_TRUE(m_failed.isEmpty()) << c.name;
    }
}

TEST_F(FileManagerTest, AnXdgOpenThatCannotStartIsReportedWithTheFolder) {
    m_desktop.removeXdgOpen();
    auto subject = files(m_desktop.bus());
    subject->showFolder(folder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_failed.isEmpty(); }));
    // The hook gets the plain path, not the URI handed to xdg-open.
    EXPECT_EQ(m_failed, QStringList{folder()});
}

}  // namespace
