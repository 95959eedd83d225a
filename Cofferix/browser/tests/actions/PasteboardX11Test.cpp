// The pasteboard over the X clipboard of a private Xvfb: a second process of this program owns
// the clipboard with files copied the way a file manager offers them, and this one reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "PrivateDisplay.h"
#include "browser/actions/Pasteboard.h"

namespace {

// Tells a second start of this program to act as the clipboard owner; main looks for it.
const char* const kOwnClipboard = "--own-clipboard";

// Both processes use this list, so the reader can compare without passing it across. The space in
// the first name checks the decoding of "%20".
const QList<QUrl> kCopied = {QUrl::fromLocalFile(QStringLiteral("/home/u/Report 2024.pdf")),
                             QUrl::fromLocalFile(QStringLiteral("/home/u/photos"))};

// The owner's side: offers the files until its input closes. "uri-list" adds the URL list to
// the file manager's own type and text.
int ownClipboard(int argc, char** argv, const QByteArray& offer) {
    QGuiApplication application(argc, argv);
    auto* data = new QMimeData;
    // Becomes "copy", then one encoded URL per line with no newline at the end.
    QByteArray copied = "copy";
    QString text;
    for (const QUrl& url : kCopied) {
        copied += '\n' + url.toEncoded();
        text += url.toLocalFile() + QLatin1Char('\n');
    }
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    data->setText(text);
    if (offer == "uri-list") {
        data->setUrls(kCopied);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    // X clipboard data is served by its owner on request, so this process has to keep its event
    // loop running until the reader is done. The end of input, where read returns 0, is the signal
    // to quit; an error ends it too.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            QCoreApplication::quit();
        }
    });
    // Sent only after the clipboard was set, since the parent starts reading on this line. The
    // flush is needed because output to a pipe is buffered.
    std::fputs("owned\n", stdout);
    std::fflush(stdout);
    return application.exec();
}

class PasteboardOverX11 : public ::testing::TestWithParam<const char*> {};

TEST_P(PasteboardOverX11, FilesCopiedInAnotherProgramAreReadInOrder) {
    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same executable in its owner role, with the offer as second argument.
    owner.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kOwnClipboard), QLatin1String(GetParam())});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.canReadLine(); }, 20000))
        << "the owner did not take the clipboard";
    EXPECT_EQ(owner.readLine(), QByteArray("owned\n"));

    const cofferix::Pasteboard pasteboard(QGuiApplication::clipboard());
    QList<QUrl> read;
    // Retries for up to 20 seconds, because news of the new owner may reach this process later
    // than the line on the pipe.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            read = pasteboard.readFileUrls();
            return !read.isEmpty();
        },
        20000));
    EXPECT_EQ(read, kCopied);

    // Closing the pipe ends the owner's input and so its event loop. The kill below only serves an
    // owner that did not leave in time.
    owner.closeWriteChannel();
    EXPECT_TRUE(owner.waitForFinished(20000));
    if (owner.state() != QProcess::NotRunning) {
        owner.kill();
        owner.waitForFinished();
    }
    EXPECT_EQ(owner.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Offers, PasteboardOverX11, ::testing::Values("copied-files", "uri-list"),
                         [](const auto& info) {
                             return std::string(info.param) == "uri-list" ? "UriListToo"
                                                                          : "CopiedFilesAndText";
                         });

}  // namespace

int main(int argc, char** argv) {
    // Handled before the test setup: the owner must use the display of the process that started
    // it, not open a private one of its own.
    if (argc == 3 && std::strcmp(argv[1], kOwnClipboard) == 0) {
        return ownClipboard(argc, argv, argv[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return cofferix::testing::runOnAPrivateDisplay(argc, argv, [] { return RUN_ALL_TESTS(); });
}
