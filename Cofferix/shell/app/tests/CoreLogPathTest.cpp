/*
 * Checks how the path of a core log is built from a home folder, a start time and a locale, and
 * which access rights its folder gets. Most cases pass all three values in, so the expected path
 * is fixed; one uses the overload without arguments and depends on the machine's home and locale.
 * The last case works on a real folder under a temporary home.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "shell/app/CXCoreLogger.h"

namespace cofferix {
namespace {

// The 120 ms are part of the setup: they leave room to add time without leaving the second.
const QDateTime kStart(QDate(2026, 3, 7), QTime(9, 5, 4, 120));

TEST(CoreLogPathTest, NamesTheStartToTheSecondUnderTheHomeFolder) {
    const QString path =
        CXCoreLogger::logFilePath(QStringLiteral("/home/ann"), kStart, QLocale::c());
    EXPECT_EQ(path, QStringLiteral("/home/ann/Cofferix/CXCoreLogs/2026-03-07 09:05:04.txt"));
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(/Cofferix/CXCoreLogs/\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.txt$)"))
            .match(path)
            .hasMatch());
}

TEST(CoreLogPathTest, TwoStartsWithinOneSecondNameTheSameFile) {
    // 120 ms plus 870 ms is 990 ms, so both starts still read 09:05:04.
    EXPECT_EQ(CXCoreLogger::logFilePath(QStringLiteral("/h"), kStart, QLocale::c()),
              CXCoreLogger::logFilePath(QStringLiteral("/h"), kStart.addMSecs(870), QLocale::c()));
}

TEST(CoreLogPathTest, FollowsTheLocalesDigits) {
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QString path = CXCoreLogger::logFilePath(QStringLiteral("/h"), kStart, arabic);
    EXPECT_EQ(path, QStringLiteral("/h/Cofferix/CXCoreLogs/") +
                        arabic.toString(kStart, QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                        QStringLiteral(".txt"));
    // The expected text above comes from the same locale, so it would also match if that locale
    // wrote Latin digits; this line rules that out.
    EXPECT_FALSE(path.contains(QStringLiteral("2026")));
}

TEST(CoreLogPathTest, TheRunsPathIsInTheSystemLocaleUnderHome) {
    const QString path = CXCoreLogger::logFilePath();
    EXPECT_TRUE(path.startsWith(QDir::homePath() + QStringLiteral("/Cofferix/CXCoreLogs/")));
    const QString name = path.section(QLatin1Char('/'), -1);
    // chopped(4) takes off ".txt", leaving only the date and time to parse.
    const QDateTime parsed =
        QLocale::system().toDateTime(name.chopped(4), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(parsed.isValid()) << qPrintable(name);
}

TEST(CoreLogPathTest, TheFolderIsMadeForTheOwnerOnly) {
    QTemporaryDir home;
    const QString path = CXCoreLogger::logFilePath(home.path(), kStart, QLocale::c());
    CXCoreLogger::startCoreLog(path);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath("Cofferix/CXCoreLogs")).constData(), &info),
              0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a stray
    // special bit fails too.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A folder left wider by someone else is narrowed.
    ::chmod(QFile::encodeName(home.filePath("Cofferix/CXCoreLogs")).constData(), 0755);
    CXCoreLogger::startCoreLog(path);
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath("Cofferix/CXCoreLogs")).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace cofferix
