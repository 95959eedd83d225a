/*
 * Formats one fixed instant with the shared formatters and with formatters built for a given zone,
 * and compares the exact text. To show that the ISO UTC form ignores the environment, the test
 * program starts itself again with another time zone and locale and reads the result from the
 * child's output.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/text/DateFormatters.h"

namespace cofferix {
namespace {

// 2026-03-04T05:06:07.089Z
const QDateTime kInstant = QDateTime::fromMSecsSinceEpoch(1772600767089, Qt::UTC);
// Marks a process as the child; a normal run does not set it, so the printing test skips itself
// there.
const char kChildVariable[] = "CX_DATE_FORMATTERS_CHILD";

// Run by the test below in a child process with another time zone and locale.
TEST(DateFormattersTest, ChildPrintsIsoUtc) {
    if (!std::getenv(kChildVariable)) {
        GTEST_SKIP() << "runs only as the child of IsoUtcIsTheSameInEveryZoneAndLocale";
    }
    std::printf("isoUTC=%s\n", DateFormatter::isoUTC().string(kInstant).toUtf8().constData());
}

// The zone and locale are set in the child's environment, because a process may read them once at
// startup and keep them.
QString isoUtcInChild(const QString& timeZone, const QString& language) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    environment.insert("TZ", timeZone);
    environment.insert("LANG", language);
    environment.insert("LC_ALL", language);
    child.setProcessEnvironment(environment);
    // On Linux this link names the running executable, so the child is the same test binary,
    // filtered down to the one printing test.
    child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {QStringLiteral("--gtest_filter=DateFormattersTest.ChildPrintsIsoUtc")});
    EXPECT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString marker = QStringLiteral("isoUTC=");
    // GoogleTest writes its own lines around the result, so the marker is searched for and the
    // text up to the line end is taken. If either is missing an empty string is returned, which
    // fails the comparison.
    const int start = output.indexOf(marker);
    const int end = output.indexOf('\n', start);
    return start < 0 || end < 0 ? QString() : output.mid(start + marker.size(), end - start - marker.size());
}

TEST(DateFormattersTest, IsoUtcIsTheSameInEveryZoneAndLocale) {
    // The 89 milliseconds of the instant are cut off, not rounded or shown.
    const QString expected = QStringLiteral("2026-03-04T05:06:07+0000");
    EXPECT_EQ(isoUtcInChild("UTC", "C"), expected);
    EXPECT_EQ(isoUtcInChild("Asia/Tokyo", "de_DE.UTF-8"), expected);
    EXPECT_EQ(DateFormatter::isoUTC().string(kInstant), expected);
}

TEST(DateFormattersTest, CompactTimestampWritesTheOffsetAsSignedHoursAndMinutes) {
    const DateFormatter tokyo("yyyyMMdd-HHmmssZ", QTimeZone("Asia/Tokyo"), QLocale::c());
    EXPECT_EQ(tokyo.string(kInstant), QStringLiteral("20260304-140607+0900"));
    const DateFormatter newfoundland("yyyyMMdd-HHmmssZ", QTimeZone("America/St_Johns"),
                                     QLocale::c());
    // Newfoundland is three and a half hours behind UTC on this date, so 05:06:07 becomes
    // 01:36:07. The half hour checks that minutes are written and that the sign covers the whole
    // offset.
    EXPECT_EQ(newfoundland.string(kInstant), QStringLiteral("20260304-013607-0330"));
    const QString local = DateFormatter::compactTimestamp().string(kInstant);
    // The machine's own zone is unknown here, so just the shape is checked: eight digits, six
    // digits and a signed four-digit offset.
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                       QStringLiteral("\\d{8}-\\d{6}[+-]\\d{4}")))
                    .match(local)
                    .hasMatch())
        << local.toStdString();
}

TEST(DateFormattersTest, MicrosecondsAreTheMillisecondsAndThreeZeros) {
    const DateFormatter utc("yyyy-MM-dd'T'HH:mm:ss.SSSSSS", QTimeZone("UTC"), QLocale::c());
    EXPECT_EQ(utc.string(kInstant), QStringLiteral("2026-03-04T05:06:07.089000"));
    EXPECT_TRUE(DateFormatter::isoMicroseconds().string(kInstant).endsWith("000"));
}

TEST(DateFormattersTest, PlainUtcAndTheTwentyFourHourClockWithItsMarker) {
    EXPECT_EQ(DateFormatter::plainUTC().string(kInstant), QStringLiteral("2026-03-04 05:06:07"));
    const DateFormatter afternoon("dd/MM/yyyy HH:mm a", QTimeZone("Asia/Tokyo"), QLocale::c());
    // 05:06 UTC is 14:06 in Tokyo. HH stays on the 24-hour clock even though the pattern also asks
    // for the AM or PM marker.
    EXPECT_EQ(afternoon.string(kInstant), QStringLiteral("04/03/2026 14:06 PM"));
}

}  // namespace
}  // namespace cofferix
