// Starts Cofferix headless through run-app and checks the picture of its window (the signed-out
// screen on the dark gradient, 1200 × 800) and the broker the run names, and that a bad
// configuration stops the start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tools/testing/PictureChecks.h"

namespace {

// The mean colour of rows [top, top + count).
QColor meanOfRows(const QImage& image, int top, int count) {
    // The sums are divided once at the end, so each channel is rounded once. The rows must lie
    // inside the picture and hold at least one pixel, because n is the divisor.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = top; y < top + count; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n));
}

// Each channel may differ by 4, so an expected red of 30 accepts 26 to 34.
void expectNear(const QColor& seen, const QColor& expected, const char* where) {
    EXPECT_LE(std::abs(seen.red() - expected.red()), 4) << where;
    EXPECT_LE(std::abs(seen.green() - expected.green()), 4) << where;
    EXPECT_LE(std::abs(seen.blue() - expected.blue()), 4) << where;
}

TEST(WindowScreenshot, TheSignedOutScreenRendersOnTheDarkGradient) {
    // QCoreApplication keeps a reference to argc, so it has to be a variable that lives as long as
    // app.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QProcess run;
    // Standard error is kept out of the output, whose last line is read as the picture's path.
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(QStringLiteral(RUN_APP),
              {QStringLiteral(BUILD_DIR), QStringLiteral("--screenshot-only")});
    // The limit is given because waitForFinished gives up after 30 seconds by default.
    ASSERT_TRUE(run.waitForFinished(150000)) << "run-app did not finish";
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_EQ(run.exitCode(), 0) << out.toStdString() << run.readAllStandardError().toStdString();
    // Trimmed before the split, since a newline at the end would make the last piece empty.
    const QString path = out.trimmed().split(u'\n').last();

    // The run's broker is the fixture's, over TLS, and the configuration names its port.
    const QRegularExpressionMatch broker =
        QRegularExpression(QStringLiteral("^MQTT broker: mqtts://127\\.0\\.0\\.1:(\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(out);
    ASSERT_TRUE(broker.hasMatch()) << out.toStdString();
    QFile config(QStringLiteral(BUILD_DIR "/run-app/cofferix.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // A missing mqttPort, or one stored as a string, reads as 0 and so does not match a real port.
    EXPECT_EQ(QJsonDocument::fromJson(config.readAll())[QStringLiteral("mqttPort")].toInt(),
              broker.captured(1).toInt());

    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();

    EXPECT_NEAR(image.width(), 1200, 2);
    EXPECT_NEAR(image.height(), 800, 2);
    // The kit's gradient axis puts the first colour (30, 32, 36) on top.
    expectNear(meanOfRows(image, 0, 4), QColor(30, 32, 36), "top rows");
    // In a picture 800 high these are rows 796 to 799.
    expectNear(meanOfRows(image, image.height() - 4, 4), QColor(51, 56, 61), "bottom rows");

    // The middle half each way: at 1200 × 800 it starts at (300, 200) and measures 600 × 400.
    const QRect centre(image.width() / 4, image.height() / 4, image.width() / 2,
                       image.height() / 2);
    // Both gradient colours have a grey far below 180, so the plain background adds nothing to the
    // count.
    EXPECT_GT(cofferixtest::brightPixels(image, centre, 180), 50) << "the title's text";
    EXPECT_FALSE(cofferixtest::isOneColour(image, 8));
}

// The name becomes the test's suffix, text is the file's whole content, and key is a piece the
// error message must contain.
struct ConfigCase {
    const char* name;
    QByteArray text;
    QString key;
};

class ProgramStart : public ::testing::TestWithParam<ConfigCase> {};

// The window never shows half-configured: the start stops with one line naming file and key.
TEST_P(ProgramStart, ABadConfigurationStopsTheStartNamingTheFileAndTheKey) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cofferix.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().text);
    // Closing writes out the buffered text, so the program started below reads the complete file.
    file.close();
    QProcess start;
    // The process gets exactly the environment it is handed, so the two variables are added to a
    // copy of the system's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("COFFERIX_CONFIG_FILE"), path);
    // Lets the program start where there is no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(BUILD_DIR "/Cofferix/Cofferix"), QStringList());
    ASSERT_TRUE(start.waitForFinished(60000));
    EXPECT_EQ(start.exitCode(), 1);
    const QString error = QString::fromUtf8(start.readAllStandardError()).trimmed();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Configuration file ") + path))
        << error.toStdString();
    EXPECT_TRUE(error.contains(GetParam().key)) << error.toStdString();
    // The final newline was trimmed above, so a newline found here would mean a second line.
    EXPECT_FALSE(error.contains(u'\n'));
    EXPECT_TRUE(start.readAllStandardOutput().isEmpty());
}

// The lambda builds the test names, which must be unique and hold just letters, digits or
// underscores. The third case gives the port as a string to provoke the type error.
INSTANTIATE_TEST_SUITE_P(
    Cofferix, ProgramStart,
    ::testing::Values(ConfigCase{"NotJson", "{", "not valid JSON"},
                      ConfigCase{"UnknownKey", R"({"mqttHots": "x"})", "\"mqttHots\""},
                      ConfigCase{"WrongType", R"({"mqttPort": "1883"})", "\"mqttPort\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
