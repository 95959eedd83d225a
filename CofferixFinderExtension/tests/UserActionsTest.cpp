#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

#include "CofferixFinderExtension/UserActions.h"
#include "RecordingOpener.h"
#include "shell/opening/OpenRequestRouting.h"

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class UserActions : public ::testing::Test {
protected:
    int install() {
        return m_desktop.run(kHelper, {QStringLiteral("--install-user-actions")},
                             m_desktop.environment());
    }
    QString script() const { return cofferixfinder::nautilusScriptPath(m_desktop.dataHome()); }

    RecordingOpener m_desktop;
};

TEST_F(UserActions, TheScriptIsWrittenExecutableAndASecondRunLeavesItAlone) {
    ASSERT_EQ(install(), 0);
    EXPECT_TRUE(script().endsWith(QStringLiteral("/data/nautilus/scripts/Convert to locker")));
    EXPECT_EQ(contents(script()), cofferixfinder::nautilusScript(kHelper));
    EXPECT_EQ(QFileInfo(script()).permissions() & 0x7777, QFile::Permissions(0x7755));
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(script());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(QFileInfo(script()).lastModified(), old);
}

TEST_F(UserActions, ALinkAtItsNameIsReplacedAndItsTargetIsUntouched) {
    const QString target = m_desktop.home() + QStringLiteral("/elsewhere");
    writeFile(target, "the user's file\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(script()).path()));
    ASSERT_TRUE(QFile::link(target, script()));
    ASSERT_EQ(install(), 0);
    EXPECT_FALSE(QFileInfo(script()).isSymLink());
    EXPECT_EQ(contents(script()), cofferixfinder::nautilusScript(kHelper));
    EXPECT_EQ(contents(target), QByteArray("the user's file\n"));
}

TEST_F(UserActions, AFileWithoutTheMarkerStaysAndAnOlderTextOfOursIsReplaced) {
    struct Row {
        QByteArray before;
        bool replaced;
    };
    const Row rows[] = {
        {"", false},
        {"#!/bin/sh\necho my own script\n", false},
        {"# Cofferix: Convert to locker\n#!/bin/sh\n", false},
        {"#!/bin/sh\n# Cofferix: Convert to locker\nexec /old/cofferix-convert --from-uris\n",
         true},
    };
    for (const Row& row : rows) {
        writeFile(script(), row.before);
        ASSERT_EQ(install(), 0);
        EXPECT_EQ(contents(script()),
                  row.replaced ? cofferixfinder::nautilusScript(kHelper) : row.before)
            << row.before.data();
    }
}

TEST_F(UserActions, TheScriptAsNautilusRunsItHandsTheSelectionOver) {
    ASSERT_EQ(install(), 0);
    const QString folder = m_desktop.home() + QStringLiteral("/My Folder");
    QProcessEnvironment environment = m_desktop.environment();
    environment.insert("NAUTILUS_SCRIPT_SELECTED_URIS",
                       QString::fromLatin1(QUrl::fromLocalFile(folder).toEncoded() + '\n'));
    EXPECT_EQ(m_desktop.run(script(), {}, environment), 0);
    EXPECT_EQ(cofferix::conversionPaths(m_desktop.waitForCall()), QStringList{folder});
}

TEST(ServiceMenu, DolphinsEntryRunsTheHelperOnTheSelectedFiles) {
    EXPECT_TRUE(QFileInfo(QStringLiteral(SERVICE_MENU)).isExecutable());
    QSettings menu(QStringLiteral(SERVICE_MENU), QSettings::IniFormat);
    menu.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(menu.value("Type").toString(), QStringLiteral("Service"));
    // QSettings reads the ";" that ends a list as a comment.
    EXPECT_EQ(menu.value("MimeType").toString(), QStringLiteral("all/all"));
    EXPECT_TRUE(contents(QStringLiteral(SERVICE_MENU)).contains("\nMimeType=all/all;\n"));
    EXPECT_EQ(menu.value("X-KDE-Protocols").toString(), QStringLiteral("file"));
    EXPECT_EQ(menu.value("Actions").toString(), QStringLiteral("convertToLocker"));
    menu.endGroup();
    menu.beginGroup(QStringLiteral("Desktop Action convertToLocker"));
    EXPECT_EQ(menu.value("Name").toString(), QStringLiteral("Convert to locker"));
    EXPECT_EQ(menu.value("Icon").toString(), QStringLiteral("com.cofferix.Cofferix"));
    EXPECT_EQ(menu.value("Exec").toString(), QStringLiteral("cofferix-convert %F"));
}

}  // namespace
