#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include "shell/app/CXCoreLogger.h"

namespace cofferix {
namespace {

// Run with LC_ALL=ar_EG.UTF-8: the user's locale writes the date in its own digits.
TEST(CoreLogLocaleTest, TheRunsPathFollowsTheUsersLocale) {
    ASSERT_EQ(QLocale::system().language(), QLocale::Arabic);
    const QString path = CXCoreLogger::logFilePath();
    EXPECT_TRUE(path.startsWith(QDir::homePath() + QStringLiteral("/Cofferix/CXCoreLogs/")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    const QString name = path.section(QLatin1Char('/'), -1).chopped(4);
    EXPECT_FALSE(name.contains(QLatin1Char('2'))) << qPrintable(name);
    EXPECT_TRUE(QLocale::system().toDateTime(name, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << qPrintable(name);
}

}  // namespace
}  // namespace cofferix
