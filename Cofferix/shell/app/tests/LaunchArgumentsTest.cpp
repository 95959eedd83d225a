/*
 * Checks how the program's arguments become a list of URLs and an optional process id, and how
 * open requests are held until someone can handle them. The parsing cases pass the working folder
 * explicitly, so relative names do not depend on where the test runs. The queue cases run without
 * an event loop: requests are handled inside setHandler and push.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell/app/LaunchArguments.h"
#include "shell/app/OpenRequestQueue.h"

namespace cofferix {
namespace {

QList<QUrl> urls(std::initializer_list<const char*> texts) {
    QList<QUrl> list;
    for (const char* text : texts) {
        list.append(QUrl(QString::fromUtf8(text)));
    }
    return list;
}

TEST(LaunchArgumentsTest, ThreeOpenedPathsGiveThreeFileUrlsInOrder) {
    QTemporaryDir folder;
    // The files have to exist, since an argument that names no file is left out of the result.
    for (const char* name : {"b.pdf", "a b.txt", "c"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // One relative name, one absolute path and one with a leading "./": the relative ones resolve
    // against the folder given, and "./c" comes out without its dot.
    const LaunchArguments parsed =
        parseLaunchArguments({"b.pdf", folder.filePath("a b.txt"), "./c"}, folder.path());
    EXPECT_EQ(parsed.urls, (QList<QUrl>{QUrl::fromLocalFile(folder.filePath("b.pdf")),
                                        QUrl::fromLocalFile(folder.filePath("a b.txt")),
                                        QUrl::fromLocalFile(folder.filePath("c"))}));
    EXPECT_FALSE(parsed.afterExitOf);
}

TEST(LaunchArgumentsTest, UrlsAsGivenAndWhatIsNeitherUrlNorFileLeftOut) {
    QTemporaryDir folder;
    // "C:relative" has the form of a URL with the scheme "c", yet it is dropped like the missing
    // file and the empty argument.
    const LaunchArguments parsed =
        parseLaunchArguments({"cofferix://acknowledgements", "no-such-file", "", "C:relative",
                              "cofferix://new?url[0]=/home/ann/Photos"},
                             folder.path());
    EXPECT_EQ(parsed.urls,
              urls({"cofferix://acknowledgements", "cofferix://new?url[0]=/home/ann/Photos"}));
}

TEST(LaunchArgumentsTest, AfterExitOfNamesTheProcessToWaitFor) {
    EXPECT_EQ(parseLaunchArguments({"--after-exit-of", "4242"}, "/").afterExitOf, 4242);
    // A refused process id is not taken for something to open either.
    const LaunchArguments bad = parseLaunchArguments({"--after-exit-of", "-3"}, "/");
    EXPECT_FALSE(bad.afterExitOf);
    EXPECT_TRUE(bad.urls.isEmpty());
    EXPECT_FALSE(parseLaunchArguments({"--after-exit-of"}, "/").afterExitOf);
}

TEST(OpenRequestQueueTest, RequestsBeforeTheLaunchWaitAndGoInOrder) {
    OpenRequestQueue queue;
    QList<QUrl> handled;
    queue.push(urls({"cofferix://one"}));
    // The handler below calls first(), which needs a non-empty list, so an empty request must
    // never reach it.
    queue.push({});
    queue.push(urls({"cofferix://two", "cofferix://three"}));
    EXPECT_TRUE(queue.isWaiting());
    queue.setHandler([&](const QList<QUrl>& request) {
        handled += request;
        // A request that comes while the waiting ones are handled goes after them.
        if (request.first() == QUrl("cofferix://one")) {
            // This push comes from inside the handler while "two" and "three" still wait, so it
            // must be queued rather than handled at once.
            queue.push(urls({"cofferix://late"}));
        }
    });
    EXPECT_EQ(handled,
              urls({"cofferix://one", "cofferix://two", "cofferix://three", "cofferix://late"}));
    // With nothing left waiting, the request reaches the handler before push returns.
    queue.push(urls({"cofferix://after"}));
    EXPECT_EQ(handled.last(), QUrl("cofferix://after"));
}

}  // namespace
}  // namespace cofferix
