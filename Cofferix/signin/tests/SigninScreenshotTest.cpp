// Starts Cofferix with a fresh home through run-app and checks the picture of the sign-in
// screen, kept as signin-screen.png in the test's output folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "tools/testing/PictureChecks.h"

namespace {

// The log-in button's gradient lies between these two colours.
bool isLogInButtonColour(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return b > 150 && b - g > 60 && r > 80 && r < 150;
}

TEST(SigninScreenshot, FreshHomeShowsTheSignInScreenWithItsButtons) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const QString output = QStringLiteral(OUTPUT_DIR);
    QDir(output).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(output));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("COFFERIX_RUN_DIR"), output + QStringLiteral("/run"));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(RUN_APP),
              {QStringLiteral(BUILD_DIR), QStringLiteral("--screenshot-only")});
    ASSERT_TRUE(run.waitForFinished(150000)) << "run-app did not finish";
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_EQ(run.exitCode(), 0) << out.toStdString() << run.readAllStandardError().toStdString();
    const QString shot = output + QStringLiteral("/signin-screen.png");
    ASSERT_TRUE(QFile::copy(out.trimmed().split(u'\n').last(), shot));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());

    ASSERT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";

    // The button row: the rows the log-in button's colour fills.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        int coloured = 0;
        for (int x = 0; x < image.width(); ++x) {
            coloured += isLogInButtonColour(image.pixel(x, y));
        }
        if (coloured > 20) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0) << "no log-in button";
    EXPECT_GT(top, image.height() / 3);
    const QRect buttonRow(0, top, image.width(), bottom - top + 1);
    EXPECT_GT(cofferixtest::brightPixels(image, buttonRow, 200), 20)
        << "the button row holds no bright text";
}

}  // namespace
